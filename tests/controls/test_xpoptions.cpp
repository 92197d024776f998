/*
 * Drives a check box and an option button with mouse and key events and compares what they report:
 * events raised, stored value and the number of the picture cell shown. In a cell number the value
 * picks a block of four (0 unchecked, 4 checked, 8 mixed), and the look adds 0 at rest, 1 for
 * hover, 2 for pressed and 3 for disabled. A watch round that finds the pointer gone takes the
 * hover look back, so the look tests place the pointer with PointerAt besides sending events, then
 * call RunWatch. Further tests cover layout, property bags, drawn pixels and accessibility.
 */
#include "ControlTestKit.h"
#include "OrvSprites.h"
#include "xpcheckbox.h"
#include "xpradiobutton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>

namespace {
// The parent widget owns the new control, so callers keep the plain pointer and never delete it.
// The parent must therefore outlive each use of the result. The name is set before InitProperties
// runs, and the geometry comes last.
template <class T> T* Place(QWidget* parent, const QString& name, QRect geometry) {
    auto* control = new T(parent);
    control->setObjectName(name);
    control->InitProperties();
    control->setGeometry(geometry);
    return control;
}

// A window with one check box on it. The window member must stay declared before the pointer:
// members are initialised in declaration order, and the initialiser hands the window's address to
// Place as the parent. Destroying the form destroys the box with it.
struct CheckForm {
    QWidget window;
    xpcheckbox* box;
    CheckForm() : box(Place<xpcheckbox>(&window, QStringLiteral("chkAuto"), QRect(10, 10, 120, 24))) {
        window.resize(300, 200);
    }
};

// Reads the colour from the label's palette, not from drawn pixels, so the window need not be
// shown for it.
QColor CaptionColor(const OrvControl* control) {
    return control->CaptionLabel()->palette().color(QPalette::WindowText);
}

const QColor kGrey(161, 161, 146);
} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row with a fresh set of widgets.
class TestXpOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkBoxClickRaisesClickWithTheOldValue_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("cellAfter");
        QTest::newRow("unchecked") << 0 << 1 << 4;
        QTest::newRow("checked") << 1 << 0 << 0;
        QTest::newRow("mixed") << 2 << 0 << 0;
        // 5 is no known state, so the click neither changes it nor picks a picture: the box still
        // shows cell 0, which it had before the value was set.
        QTest::newRow("out of range") << 5 << 5 << 0;
    }
    void checkBoxClickRaisesClickWithTheOldValue() {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, cellAfter);
        CheckForm form;
        form.box->SetValue(static_cast<xpcheckbox::State>(before));
        QList<int> seen;
        // The handler reads the value while Click is being raised, which is the only way to see
        // that the toggle happens after the event and not before it.
        connect(form.box, &OrvControl::Click, this, [&] { seen.append(form.box->Value()); });
        ClickAt(form.box, QPoint(60, 12));
        // Comparing with a one-element list checks two things at once: Click came exactly once,
        // and the handler still saw the old value.
        QCOMPARE(seen, QList<int>{before});
        QCOMPARE(int(form.box->Value()), after);
        QCOMPARE(form.box->ShownCell(), cellAfter);
    }

    // Follows one check box through hover, press, release, hover again and pointer gone. Move,
    // Press and Release deliver the events, while the pointer object decides what the watch round
    // finds, so both have to be kept in step.
    void checkBoxLooks() {
        CheckForm form;
        PointerAt pointer;
        EventLog log(form.box);
        QWidget* picture = form.box->PictureArea();
        RunWatch(form.box); // the first round after creation finds the pointer away
        // Drops the MouseOut of that first round; otherwise it would be counted with the one
        // expected at the end.
        log.Clear();

        pointer.Over(picture, QPoint(4, 4));
        Move(picture, QPoint(4, 4));
        QCOMPARE(form.box->ShownCell(), 1);
        Press(picture, QPoint(4, 4));
        QCOMPARE(form.box->ShownCell(), 2);
        QCOMPARE(log.cellAtEvent.last(), 2); // pressed look first, then MouseDown
        // A move with exactly the left button held keeps the pressed look, so the cell stays 2 and
        // does not fall back to hover.
        Move(picture, QPoint(5, 4), Qt::LeftButton);
        QCOMPARE(form.box->ShownCell(), 2);
        Release(picture, QPoint(5, 4));
        QCOMPARE(form.box->ShownCell(), 4); // checked, resting
        Move(picture, QPoint(5, 5));
        QCOMPARE(form.box->ShownCell(), 5);
        Move(picture, QPoint(5, 5), Qt::LeftButton | Qt::RightButton);
        QCOMPARE(form.box->ShownCell(), 5); // not exactly the left button: hover
        pointer.Set(QPoint(-100, -100));
        // RunWatch returns true here because the watch was still running. Finding the pointer
        // outside ends it, as the IsWatchingPointer check below confirms.
        QVERIFY(RunWatch(form.box));
        QCOMPARE(form.box->ShownCell(), 4);
        QVERIFY(!form.box->IsWatchingPointer());
        QCOMPARE(log.Count(QStringLiteral("MouseOut")), 1);
        QCOMPARE(log.cellAtEvent.last(), 4); // the check box rests before it raises MouseOut
        // The whole sequence in order: the release yields two entries, MouseUp and then Click, and
        // the moves made after it yield one MouseMove each.
        QCOMPARE(log.Names(), (QStringList{"MouseMove", "MouseDown", "MouseMove", "MouseUp", "Click",
                                           "MouseMove", "MouseMove", "MouseOut"}));
    }

    void mixedDisabledIsCellElevenAndGrey() {
        CheckForm form;
        // Disabling before setting the value shows that a value set on a disabled box still picks
        // its cell: mixed gives 2 * 4, disabled adds 3, so 11. Enabling later takes the 3 away
        // again and leaves 8.
        form.box->SetEnabled(false);
        form.box->SetValue(xpcheckbox::Mixed);
        QCOMPARE(form.box->ShownCell(), 11);
        QCOMPARE(CaptionColor(form.box), kGrey);
        // The new colour is stored but not shown while the box is disabled. It must not be lost,
        // since enabling brings it out.
        form.box->SetForeColor(QColor(200, 0, 0));
        QCOMPARE(CaptionColor(form.box), kGrey); // grey until enabled again
        form.box->SetEnabled(true);
        QCOMPARE(CaptionColor(form.box), QColor(200, 0, 0));
        QCOMPARE(form.box->ShownCell(), 8);
    }

    void disabledControlsRaiseNothing() {
        CheckForm form;
        EventLog log(form.box);
        // A new control raises one MouseOut in its first watch round. It is let out and cleared
        // here, before disabling, so that the log is empty for the real check.
        RunWatch(form.box);
        log.Clear();
        form.box->SetEnabled(false);
        // The picture and the caption are child widgets that receive mouse events of their own, so
        // each is tried separately.
        Move(form.box->PictureArea(), QPoint(3, 3));
        ClickAt(form.box->PictureArea(), QPoint(3, 3));
        ClickAt(form.box->CaptionLabel(), QPoint(1, 1));
        QVERIFY(log.events.isEmpty());
        QCOMPARE(form.box->Value(), xpcheckbox::Unchecked);
        QCOMPARE(form.box->ShownCell(), 3);
    }

    void valueOutOfRangeIsKeptAndPictureUnchanged() {
        CheckForm form;
        form.box->SetValue(xpcheckbox::Checked);
        // setProperty returns true only for a declared property whose type accepts the value, so
        // this also shows that 9 passes through the property system without being refused or
        // clamped.
        QVERIFY(form.box->setProperty("Value", 9));
        QCOMPARE(form.box->property("Value").toInt(), 9);
        QCOMPARE(form.box->ShownCell(), 4);
        // With 9 the block would start at 9 * 4 = 36, past the twelve cells of the strip. The
        // control therefore leaves the picture alone, and neither hovering nor disabling moves it
        // from cell 4.
        Move(form.box, QPoint(50, 5));
        QCOMPARE(form.box->ShownCell(), 4);
        form.box->SetEnabled(false);
        QCOMPARE(form.box->ShownCell(), 4);
    }

    void oneMouseOutSoonAfterCreation_data() {
        QTest::addColumn<bool>("radio");
        QTest::newRow("check box") << false;
        QTest::newRow("option button") << true;
    }
    void oneMouseOutSoonAfterCreation() {
        QFETCH(bool, radio);
        QWidget window;
        // The pointer is placed far outside before the control exists, so the watch that starts
        // with the control's creation finds it away in its first round.
        PointerAt pointer(QPoint(-300, -300));
        OrvControl* control = radio ? static_cast<OrvControl*>(new xpradiobutton(&window))
                                    : static_cast<OrvControl*>(new xpcheckbox(&window));
        control->setGeometry(10, 10, 100, 20);
        EventLog log(control);
        QVERIFY(control->IsWatchingPointer());
        QVERIFY(RunWatch(control));
        // The second round has nothing left to watch and returns false. Without that stop,
        // MouseOut would be logged again in each round.
        QVERIFY(!RunWatch(control));
        QCOMPARE(log.events, QStringList{"MouseOut"});
        QCOMPARE(control->ShownCell(), 0);
    }

    void layout_data() {
        QTest::addColumn<int>("height");
        QTest::newRow("24") << 24;
        QTest::newRow("40") << 40;
        // An odd height checks the rounding: (17 - 16) / 2 is 0 in integer division, so the
        // picture sits at the top edge. Heights 24 and 40 give 4 and 12.
        QTest::newRow("17") << 17;
    }
    void layout() {
        QFETCH(int, height);
        CheckForm form;
        form.box->SetCaption(QStringLiteral("开机时自动运行"));
        // The window has to be visible before the resize below: Qt delivers a resize event at once
        // to a visible widget but postpones it for a hidden one, and the positions would then be
        // read too early.
        form.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        form.box->resize(150, height);
        QCOMPARE(form.box->PictureArea()->geometry(), QRect(0, (height - 16) / 2, 16, 16));
        const QLabel* label = form.box->CaptionLabel();
        // The picture takes x 0 to 15 and a gap of the same width follows, so the caption starts
        // at 32 whatever the height.
        QCOMPARE(label->x(), 32);
        QCOMPARE(label->y(), (height - label->height()) / 2);
        // The label keeps the size its text asks for and is centred by that height; it is not
        // stretched to fill the control.
        QCOMPARE(label->size(), label->sizeHint());
    }

    void mouseMovePositions_data() {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("expected"); // %1 %2: the part's top-left corner
        // The last two numbers of an entry are the reported position. Only the check box's picture
        // and the bare control report where the pointer is, here 3 4. The other parts report their
        // own top-left corner within the control, so a move over the check box's caption reports x
        // 32 and not 3.
        QTest::newRow("check box picture") << false << "picture"
                                           << "MouseMove 0 0 3 4";
        QTest::newRow("option picture") << true << "picture"
                                        << "MouseMove 0 0 %1 %2";
        QTest::newRow("check box caption") << false << "caption"
                                           << "MouseMove 0 0 %1 %2";
        QTest::newRow("option caption") << true << "caption"
                                        << "MouseMove 0 0 %1 %2";
        QTest::newRow("check box itself") << false << "control"
                                          << "MouseMove 0 0 3 4";
    }
    void mouseMovePositions() {
        QFETCH(bool, radio);
        QFETCH(QString, part);
        QFETCH(QString, expected);
        QWidget window;
        OrvOptionControl* control = radio ? static_cast<OrvOptionControl*>(new xpradiobutton(&window))
                                          : static_cast<OrvOptionControl*>(new xpcheckbox(&window));
        control->SetCaption(QStringLiteral("标题"));
        control->setGeometry(10, 10, 120, 30);
        // The casts give both branches of the conditional the type QWidget*, which the compiler
        // needs because the three candidates have different static types.
        QWidget* target = part == QLatin1String("picture")   ? control->PictureArea()
                          : part == QLatin1String("caption") ? static_cast<QWidget*>(control->CaptionLabel())
                                                             : control;
        EventLog log(control);
        Move(target, QPoint(3, 4));
        Press(target, QPoint(2, 1));
        // A row without place markers comes out of arg unchanged, though Qt prints a warning about
        // the missing argument. value(0) yields an empty string if nothing was logged, so a
        // missing event fails the comparison instead of stopping the program.
        QCOMPARE(log.events.value(0), expected.arg(target->x()).arg(target->y()));
        QCOMPARE(log.events.value(1), QStringLiteral("MouseDown 1 0 2 1")); // within the part
    }

    // The group is the window, not the direct parent: a and b sit in different frames and c on the
    // window itself, yet a click on one clears the others. A button in a second window is set
    // beforehand to show that it stays out of this.
    void optionButtonsOfOneWindowFormOneGroup() {
        QWidget window;
        auto* frame1 = new QGroupBox(QStringLiteral("甲"), &window);
        auto* frame2 = new QGroupBox(QStringLiteral("乙"), &window);
        frame1->setGeometry(0, 0, 150, 100);
        frame2->setGeometry(0, 100, 150, 100);
        auto* a = Place<xpradiobutton>(frame1, QStringLiteral("optA"), QRect(5, 20, 120, 20));
        auto* b = Place<xpradiobutton>(frame2, QStringLiteral("optB"), QRect(5, 20, 120, 20));
        auto* c = Place<xpradiobutton>(&window, QStringLiteral("optC"), QRect(160, 20, 120, 20));
        QWidget otherWindow;
        auto* elsewhere = Place<xpradiobutton>(&otherWindow, QStringLiteral("optX"), QRect(5, 5, 120, 20));
        elsewhere->SetValue(true);

        int clicks = 0;
        // Starts as true so that the later check for false fails as well when the handler never
        // ran.
        bool valueSeenAtClick = true;
        connect(a, &OrvControl::Click, this, [&] {
            ++clicks;
            valueSeenAtClick = a->Value();
        });
        ClickAt(a->PictureArea(), QPoint(3, 3));
        QVERIFY(a->Value());
        QVERIFY(!valueSeenAtClick);
        ClickAt(b, QPoint(60, 10));
        QVERIFY(b->Value());
        QVERIFY(!a->Value()); // another frame, the same group
        QVERIFY(!c->Value());
        QVERIFY(elsewhere->Value()); // another window
        ClickAt(b->CaptionLabel(), QPoint(1, 1));
        QVERIFY(b->Value()); // clicking the selected one keeps it selected
        QCOMPARE(b->ShownCell(), 4);

        c->SetValue(true); // from the host: the others stay as they are
        QVERIFY(b->Value());
        QVERIFY(c->Value());
        // Two buttons are selected at this point, b by a click and c by the host. The next click
        // has to clear both, not just the one selected last.
        ClickAt(a->CaptionLabel(), QPoint(1, 1));
        // The handler is connected to a only, so the two clicks on a count and those on b do not.
        QCOMPARE(clicks, 2);
        QVERIFY(a->Value());
        QVERIFY(!b->Value());
        QVERIFY(!c->Value());
    }

    // Clicking an already selected option button changes no value but still raises Click, so a
    // host must not take the event as a sign of a change.
    void selectedOptionButtonRaisesClickAgain() {
        QWidget window;
        auto* a = Place<xpradiobutton>(&window, QStringLiteral("optA"), QRect(5, 5, 120, 20));
        a->SetValue(true);
        EventLog log(a);
        ClickAt(a, QPoint(50, 10));
        ClickAt(a, QPoint(50, 10));
        QCOMPARE(log.Count(QStringLiteral("Click")), 2);
        QVERIFY(a->Value());
    }

    // Runs the same course as the check box, with one difference to keep: the cell is still 5 when
    // MouseOut is raised and becomes 4 only afterwards.
    void optionButtonLooks() {
        QWidget window;
        PointerAt pointer;
        auto* a = Place<xpradiobutton>(&window, QStringLiteral("optA"), QRect(5, 5, 120, 20));
        EventLog log(a);
        QWidget* picture = a->PictureArea();
        pointer.Over(picture, QPoint(5, 5));
        Move(picture, QPoint(5, 5));
        QCOMPARE(a->ShownCell(), 1);
        Press(picture, QPoint(5, 5));
        QCOMPARE(a->ShownCell(), 2);
        Release(picture, QPoint(5, 5));
        QCOMPARE(a->ShownCell(), 4); // until the pointer moves again
        Move(picture, QPoint(6, 5));
        QCOMPARE(a->ShownCell(), 5);
        pointer.Set(QPoint(-50, -50));
        QVERIFY(RunWatch(a));
        QCOMPARE(a->ShownCell(), 4);
        QCOMPARE(log.Count(QStringLiteral("MouseOut")), 1);
        QCOMPARE(log.cellAtEvent.last(), 5); // the option button raises MouseOut before it rests
        // Disabled adds 3 to either block: selected gives 4 + 3 = 7, and clearing the value while
        // disabled gives 0 + 3 = 3.
        a->SetEnabled(false);
        QCOMPARE(a->ShownCell(), 7);
        a->SetValue(false);
        QCOMPARE(a->ShownCell(), 3);
    }

    // In Qt's own buttons Space toggles and an arrow key moves the selection within a group. These
    // controls raise the key events and do nothing more with them.
    void keysDoNotToggle_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("Space") << int(Qt::Key_Space) << QStringLiteral(" ");
        QTest::newRow("Enter") << int(Qt::Key_Return) << QStringLiteral("\r");
        QTest::newRow("Down") << int(Qt::Key_Down) << QString();
    }
    void keysDoNotToggle() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QWidget window;
        auto* box = Place<xpcheckbox>(&window, QStringLiteral("chk"), QRect(5, 5, 120, 20));
        auto* a = Place<xpradiobutton>(&window, QStringLiteral("optA"), QRect(5, 30, 120, 20));
        auto* b = Place<xpradiobutton>(&window, QStringLiteral("optB"), QRect(5, 55, 120, 20));
        a->SetValue(true);
        EventLog log(box);
        // sendEvent hands the key straight to the widget, so no window has to be shown or focused.
        // The log listens to the check box only, which is why one KeyDown and one KeyUp are
        // expected although two controls get the keys.
        for (QWidget* target : {static_cast<QWidget*>(box), static_cast<QWidget*>(a)}) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(target, &up);
        }
        QCOMPARE(box->Value(), xpcheckbox::Unchecked);
        QVERIFY(a->Value());
        QVERIFY(!b->Value());
        QCOMPARE(log.Count(QStringLiteral("KeyDown")), 1);
        QCOMPARE(log.Count(QStringLiteral("KeyUp")), 1);
        QCOMPARE(log.Count(QStringLiteral("Click")), 0);
    }

    // Every property gets a value other than its default, because defaults are not written and
    // would be absent from the bag.
    void checkBoxBagRoundTrip() {
        CheckForm form;
        QFont font(QStringLiteral("Serif"), 15);
        form.box->SetValue(xpcheckbox::Mixed);
        form.box->SetCaption(QStringLiteral("整点报时"));
        form.box->SetEnabled(false);
        form.box->SetFont(font);
        form.box->SetBackColor(QColor(10, 20, 30));
        form.box->SetForeColor(QColor(200, 100, 0));
        PropertyBag bag;
        form.box->WriteProperties(bag);
        QCOMPARE(bag.Names(), (QStringList{"Font", "Value", "Caption", "Enabled", "BackColor", "ForeColor"}));

        CheckForm loaded;
        ReadLogBag logged;
        // The entries are copied into a bag that records each read, which makes the loading order
        // visible.
        for (const QString& name : bag.Names())
            logged.WriteProperty(name, bag.ReadProperty(name));
        loaded.box->ReadProperties(logged);
        // Loading follows its own order, with Value first and Font after Enabled, although Font is
        // written first. Both orders are pinned here.
        QCOMPARE(logged.reads,
                 (QStringList{"Value", "Caption", "Enabled", "Font", "BackColor", "ForeColor"}));
        QCOMPARE(loaded.box->Value(), xpcheckbox::Mixed);
        QCOMPARE(loaded.box->Caption(), QStringLiteral("整点报时"));
        QVERIFY(!loaded.box->Enabled());
        QCOMPARE(loaded.box->Font(), font);
        QCOMPARE(loaded.box->BackColor(), QColor(10, 20, 30));
        QCOMPARE(loaded.box->ForeColor(), QColor(200, 100, 0));
        // Cell 11 needs the loaded value and the loaded Enabled state together, so it shows that
        // loading also refreshes the picture.
        QCOMPARE(loaded.box->ShownCell(), 11);
        QCOMPARE(loaded.box->palette().color(QPalette::Window), QColor(10, 20, 30));
    }

    void optionButtonBagRoundTrip() {
        QWidget window;
        auto* a = Place<xpradiobutton>(&window, QStringLiteral("optA"), QRect(5, 5, 120, 20));
        PropertyBag empty;
        a->WriteProperties(empty);
        QCOMPARE(empty.Count(), 0); // defaults are not stored
        a->SetValue(true);
        a->SetCaption(QStringLiteral("每天"));
        PropertyBag bag;
        a->WriteProperties(bag);
        QCOMPARE(bag.Names(), (QStringList{"Value", "Caption"}));
        // The entry was written as Value and is found as value, so names are matched without
        // regard to case. It must also remain a bool and not turn into a number.
        QCOMPARE(bag.ReadProperty(QStringLiteral("value")).metaType().id(), int(QMetaType::Bool));
        auto* b = Place<xpradiobutton>(&window, QStringLiteral("optB"), QRect(5, 30, 120, 20));
        b->ReadProperties(bag);
        QVERIFY(b->Value());
        QCOMPARE(b->Caption(), QStringLiteral("每天"));
        QCOMPARE(b->ShownCell(), 4);
    }

    // Each row stores one entry the control cannot use. Loading has to fall back to the default
    // for it, without disturbing the other properties.
    void badBagsLoadDefaults_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Value as text") << "Value" << QVariant(QStringLiteral("checked"));
        QTest::newRow("Value as a colour") << "Value" << QVariant(QColor(Qt::red));
        QTest::newRow("BackColor as a word") << "BackColor" << QVariant(QStringLiteral("no such colour"));
        // 0x1000000 is one more than 0xFFFFFF, the largest value three colour bytes can hold.
        QTest::newRow("BackColor out of range") << "BackColor" << QVariant(qint64(0x1000000));
        // The high bit marks a system colour by index. The literal does not fit a signed 32-bit
        // int, hence the 64-bit type.
        QTest::newRow("ForeColor unknown system colour") << "ForeColor" << QVariant(qint64(0x800000FF));
        QTest::newRow("ForeColor as a font") << "ForeColor" << QVariant(QFont());
        QTest::newRow("Enabled as a list") << "Enabled" << QVariant(QVariantList{1, 2});
        QTest::newRow("Font as a colour") << "Font" << QVariant(QColor(Qt::blue));
        QTest::newRow("unknown") << "Wibble" << QVariant(1);
    }
    void badBagsLoadDefaults() {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        for (bool radio : {false, true}) {
            QWidget window;
            OrvOptionControl* control = radio ? static_cast<OrvOptionControl*>(new xpradiobutton(&window))
                                              : static_cast<OrvOptionControl*>(new xpcheckbox(&window));
            control->setObjectName(QStringLiteral("ctl"));
            PropertyBag bag;
            bag.WriteProperty(name, value);
            control->ReadProperties(bag);
            // Reading through the property system lets one check serve both classes: false and the
            // unchecked state both convert to 0.
            QCOMPARE(control->property("Value").toInt(), 0);
            QVERIFY(control->Enabled());
            // With no Caption in the bag the object name takes its place, which is why a name was
            // set before loading.
            QCOMPARE(control->Caption(), QStringLiteral("ctl"));
            QCOMPARE(control->Font(), window.font());
            QCOMPARE(control->BackColor(), OrvOptionControl::DefaultBackColor());
            QCOMPARE(control->ForeColor(), QColor(Qt::black));
            QCOMPARE(control->ShownCell(), 0);
        }
    }

    void colourForms_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QColor>("expected");
        // Stored numbers hold red in the lowest byte, the reverse of the usual #RRGGBB notation:
        // 0x0000FF is red and 0xFF0000 is blue.
        QTest::newRow("RGB value (red)") << QVariant(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("RGB value (blue)") << QVariant(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("button face") << QVariant(qint64(0x8000000F)) << OrvOptionControl::DefaultBackColor();
        QTest::newRow("name") << QVariant(QStringLiteral("#102030")) << QColor(0x10, 0x20, 0x30);
        QTest::newRow("colour") << QVariant(QColor(1, 2, 3)) << QColor(1, 2, 3);
    }
    void colourForms() {
        QFETCH(QVariant, stored);
        QFETCH(QColor, expected);
        CheckForm form;
        PropertyBag bag;
        bag.WriteProperty(QStringLiteral("forecolor"), stored);
        form.box->ReadProperties(bag);
        QCOMPARE(form.box->ForeColor(), expected);
        QCOMPARE(CaptionColor(form.box), expected);
    }

    void picturesAreDrawnUnscaled_data() {
        QTest::addColumn<bool>("radio");
        QTest::newRow("check box") << false;
        QTest::newRow("option button") << true;
    }
    void picturesAreDrawnUnscaled() {
        QFETCH(bool, radio);
        QWidget window;
        OrvOptionControl* control = radio ? static_cast<OrvOptionControl*>(new xpradiobutton(&window))
                                          : static_cast<OrvOptionControl*>(new xpcheckbox(&window));
        control->setGeometry(10, 10, 120, 30);
        control->setProperty("Value", 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(control->ShownCell(), 4);
        const QImage shot = control->PictureArea()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The check box pictures lie in one vertical strip, so cell 4 starts at row 4 * 16 = 64.
        // The option button has a separate image for each cell.
        const QImage picture =
            radio ? OrvSprites::RadioButton(4) : OrvSprites::CheckBox().copy(0, 4 * 16, 16, 16);
        int compared = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Only fully opaque pixels can be compared, since the others let the background of
                // the window through.
                if (qAlpha(picture.pixel(x, y)) == 255) {
                    QCOMPARE(shot.pixel(x, y), picture.pixel(x, y));
                    ++compared;
                }
            }
        }
        // Guards against a comparison that passes by comparing nothing, as it would with an empty
        // or fully transparent picture.
        QVERIFY(compared > 80);
    }

    void spritesHaveTheirLayout() {
        // Twelve cells of 16 rows make 192: three values with four looks each. The pairs compared
        // below must all differ, or a wrong cell number could go unnoticed on screen.
        QCOMPARE(OrvSprites::CheckBox().size(), QSize(16, 192));
        for (int a = 0; a < 12; ++a)
            for (int b = a + 1; b < 12; ++b)
                QVERIFY(OrvSprites::CheckBox().copy(0, a * 16, 16, 16) !=
                        OrvSprites::CheckBox().copy(0, b * 16, 16, 16));
        for (int a = 0; a < 8; ++a) {
            QCOMPARE(OrvSprites::RadioButton(a).size(), QSize(13, 13));
            QCOMPARE(qAlpha(OrvSprites::RadioButton(a).pixel(0, 0)), 0); // transparent corners
            for (int b = a + 1; b < 8; ++b)
                QVERIFY(OrvSprites::RadioButton(a) != OrvSprites::RadioButton(b));
        }
    }

    void accessible_data() {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<int>("role");
        QTest::newRow("check box") << false << int(QAccessible::CheckBox);
        QTest::newRow("option button") << true << int(QAccessible::RadioButton);
    }
    void accessible() {
        QFETCH(bool, radio);
        QFETCH(int, role);
        QWidget window;
        OrvOptionControl* control = radio ? static_cast<OrvOptionControl*>(new xpradiobutton(&window))
                                          : static_cast<OrvOptionControl*>(new xpcheckbox(&window));
        control->SetCaption(QStringLiteral("每周"));
        // Qt keeps the interface in its own cache, so the test does not delete it.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        QVERIFY(face != nullptr);
        QCOMPARE(int(face->role()), role);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("每周"));
        QVERIFY(face->state().checkable);
        QVERIFY(!face->state().checked);
        // The action has to change the control's real value, not just the reported state, so both
        // are checked after it.
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(face->state().checked);
        QCOMPARE(control->property("Value").toInt(), 1);
        // Only the check box has a third value; the option button's is a plain bool.
        if (!radio) {
            control->setProperty("Value", 2);
            QVERIFY(face->state().checkStateMixed);
        }
    }
};

// Creates a QApplication, which widgets require, before running the slots.
QTEST_MAIN(TestXpOptions)
#include "test_xpoptions.moc"
