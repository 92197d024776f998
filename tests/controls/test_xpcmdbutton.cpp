/*
 * Checks the command button from outside: input goes in through the test kit, and the tests
 * compare the events raised, the sprite cell shown and, for the drawing, the pixels themselves.
 * The resting look depends on the State property, while hover, press and disabling cover it for a
 * time, so many tests end by checking which cell comes back. Leaving the button is noticed by the
 * pointer watch, which a mouse move starts and a round outside the button stops. The later tests
 * cover saving and loading through a property bag, change notices to the host and the accessible
 * interface. Each test builds a fresh Form, so no state carries over.
 */
#include "ControlTestKit.h"
#include "OrvSprites.h"
#include "xpcmdbutton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {
// A window holding one command button.
struct Form {
    // Declared before the button, because members are built in this order and the button takes the
    // window as its parent. The window deletes the button.
    QWidget window;
    xpcmdbutton* button;
    explicit Form(QSize size = QSize(75, 23)) : button(new xpcmdbutton(&window)) {
        window.resize(300, 200);
        // Named before InitProperties, since a new button's caption is expected to be its object
        // name.
        button->setObjectName(QStringLiteral("cmdOK"));
        button->InitProperties();
        // The button sits off the window's origin, so window and button coordinates differ by 20
        // and 30.
        button->setGeometry(QRect(QPoint(20, 30), size));
    }
};

QColor CaptionColor(const OrvControl* control) {
    return control->CaptionLabel()->palette().color(QPalette::WindowText);
}

QRgb SpritePixel(int cell, int x, int y) {
    // The cells lie side by side. With 18 pixels to a cell, column 15 of cell 2 is column 51 of
    // the sprite.
    return OrvSprites::CmdButton().pixel(cell * OrvSprites::kCmdCellWidth + x, y);
}

// Pixels that are not fully opaque let the background show through, so a screen picture need not
// match the sprite there.
bool Opaque(QRgb pixel) {
    return qAlpha(pixel) == 255;
}
} // namespace

class TestXpCmdButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newButtonRestsWithoutWatching() {
        Form form;
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellResting));
        QCOMPARE(form.button->State(), xpcmdbutton::Normal_);
        QVERIFY(form.button->Enabled());
        QCOMPARE(form.button->Caption(), QStringLiteral("cmdOK")); // the instance name
        QVERIFY(!form.button->IsWatchingPointer());
        QCOMPARE(CaptionColor(form.button), QColor(0, 0, 0));
    }

    void hoverPressReleaseLeave() {
        Form form;
        PointerAt pointer;
        EventLog log(form.button);
        xpcmdbutton* b = form.button;

        // Sets the position for the watch; the move on the next line is what the button itself
        // receives. Without this the next watch round would find the pointer far away and end the
        // hover.
        pointer.Over(b, QPoint(10, 10));
        Move(b, QPoint(10, 10));
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellHover));
        QVERIFY(b->IsWatchingPointer());
        QVERIFY(RunWatch(b)); // the pointer is still over it: nothing changes
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellHover));

        Press(b, QPoint(10, 10));
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellPressed));
        // A move with the left button held keeps the pressed look, unlike one with the right
        // button.
        Move(b, QPoint(11, 10), Qt::LeftButton);
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellPressed));
        Release(b, QPoint(11, 10));
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellResting)); // not the hover cell until it moves
        Move(b, QPoint(12, 10));
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellHover));

        // One pixel left of the button. No mouse event is sent, so the watch alone has to notice
        // that the pointer has left.
        pointer.Over(b, QPoint(-1, 10));
        QVERIFY(RunWatch(b));
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellResting));
        QVERIFY(!b->IsWatchingPointer()); // idle buttons cost nothing
        // False means the timer has stopped, not that the round found nothing.
        QVERIFY(!RunWatch(b));
        QCOMPARE(log.Count(QStringLiteral("MouseOut")), 1);
        // The watch rounds add nothing but the one MouseOut, and Click follows MouseUp.
        QCOMPARE(log.Names(), (QStringList{"MouseMove", "MouseDown", "MouseMove", "MouseUp", "Click",
                                           "MouseMove", "MouseOut"}));
        // The numbers are button 1 for left, shift state 0, then x and y.
        QCOMPARE(log.events.at(1), QStringLiteral("MouseDown 1 0 10 10"));
        // MouseOut comes before the resting look is shown again.
        QCOMPARE(log.cellAtEvent.last(), int(xpcmdbutton::CellHover));
    }

    void pointerWatchEdges_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("outside");
        QTest::newRow("inside") << QPoint(30, 10) << false;
        // The far edges count as inside: in a button 75 wide the last pixel is 74, yet 75 is still
        // inside and 76 is the first position outside. The same holds for 23 and 24 downwards,
        // while on the left and above -1 is already outside.
        QTest::newRow("on the right edge") << QPoint(75, 10) << false;
        QTest::newRow("on the bottom edge") << QPoint(30, 23) << false;
        QTest::newRow("beyond the right edge") << QPoint(76, 10) << true;
        QTest::newRow("beyond the bottom edge") << QPoint(30, 24) << true;
        QTest::newRow("left") << QPoint(-1, 10) << true;
        QTest::newRow("above") << QPoint(30, -1) << true;
    }
    void pointerWatchEdges() {
        QFETCH(QPoint, at);
        QFETCH(bool, outside);
        Form form;
        PointerAt pointer;
        EventLog log(form.button);
        // Starts the watch; before a move RunWatch would return false.
        Move(form.button, QPoint(5, 5));
        pointer.Over(form.button, at);
        QVERIFY(RunWatch(form.button));
        QCOMPARE(log.Count(QStringLiteral("MouseOut")), outside ? 1 : 0);
        // One round outside both raises MouseOut and stops the watch, so MouseOut cannot repeat.
        QCOMPARE(form.button->IsWatchingPointer(), !outside);
    }

    void moveOutsideWhileCapturedRaisesNothing() {
        Form form;
        EventLog log(form.button);
        Press(form.button, QPoint(5, 5));
        // Drops the MouseDown, so the next check sees what the move alone raises.
        log.Clear();
        // 200 lies well beyond the width of 75, as when the mouse is dragged away with the button
        // held.
        Move(form.button, QPoint(200, 5), Qt::LeftButton);
        QVERIFY(log.events.isEmpty());
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellPressed));
        Release(form.button, QPoint(200, 5));
        QCOMPARE(log.Names(), QStringList{"MouseUp"}); // released outside: no Click
    }

    void rightButtonPressesButDoesNotClick() {
        Form form;
        EventLog log(form.button);
        Press(form.button, QPoint(5, 5), Qt::RightButton);
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellPressed));
        Move(form.button, QPoint(6, 5), Qt::RightButton);
        // With the right button held a move brings back the hover look, although the button is
        // still down.
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellHover));
        Release(form.button, QPoint(6, 5), Qt::RightButton);
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellResting));
        QCOMPARE(log.Names(), (QStringList{"MouseDown", "MouseMove", "MouseUp"}));
        // In a move the first number is the held button, here 2 for right.
        QCOMPARE(log.events.at(1), QStringLiteral("MouseMove 2 0 6 5"));
    }

    void disabledButtonIsGreyAndSilent() {
        Form form;
        EventLog log(form.button);
        form.button->SetEnabled(false);
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellDisabled));
        QCOMPARE(CaptionColor(form.button), QColor(161, 161, 146));
        Move(form.button, QPoint(5, 5));
        ClickAt(form.button, QPoint(5, 5));
        // The caption label receives mouse events of its own, so it has to be silent as well.
        ClickAt(form.button->CaptionLabel(), QPoint(1, 1));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(form.button, &key);
        QVERIFY(log.events.isEmpty());
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellDisabled));
        QVERIFY(!form.button->IsWatchingPointer());

        form.button->SetEnabled(true);
        // The button goes straight back to its resting look and black text, without waiting for a
        // move.
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellResting));
        QCOMPARE(CaptionColor(form.button), QColor(0, 0, 0));
    }

    void defaultStateShowsBlueFrame() {
        Form form;
        PointerAt pointer;
        xpcmdbutton* b = form.button;
        b->SetState(xpcmdbutton::Default_);
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellDefault));
        Move(b, QPoint(5, 5));
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellHover));
        // Leaving has to bring back the blue frame, not the plain resting cell.
        pointer.Over(b, QPoint(-10, 5));
        QVERIFY(RunWatch(b));
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellDefault));
        b->SetEnabled(false);
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellDisabled));
        // Disabling covers the state without changing it, so enabling shows the blue frame again.
        b->SetEnabled(true);
        QCOMPARE(b->ShownCell(), int(xpcmdbutton::CellDefault));
    }

    void stateOutOfRangeIsKeptButChangesNothing_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("bad");
        // The first number is a valid state, 0 for normal and 1 for default, whose look has to
        // survive the second, invalid one.
        QTest::newRow("normal, 7") << 0 << 7;
        QTest::newRow("default, -1") << 1 << -1;
        QTest::newRow("default, 2") << 1 << 2;
    }
    void stateOutOfRangeIsKeptButChangesNothing() {
        QFETCH(int, before);
        QFETCH(int, bad);
        Form form;
        form.button->SetState(static_cast<xpcmdbutton::State_b>(before));
        const int restingCell = form.button->ShownCell();
        // Goes through the property system, which takes the number as it is; true means that the
        // property accepted it.
        QVERIFY(form.button->setProperty("State", bad));
        QCOMPARE(form.button->property("State").toInt(), bad);
        QCOMPARE(form.button->ShownCell(), restingCell);
        // Hover and press replace the resting look, so the release makes the button choose it
        // again while the bad state is stored. From 1 to 2 this still has to give the default
        // cell.
        Move(form.button, QPoint(5, 5));
        Press(form.button, QPoint(5, 5));
        Release(form.button, QPoint(5, 5));
        QCOMPARE(form.button->ShownCell(), restingCell);
    }

    void keysRaiseOnlyKeyEvents_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The first number of KeyDown and KeyUp is a key code, that of KeyPress a character code.
        QTest::newRow("Space") << int(Qt::Key_Space) << QStringLiteral(" ")
                               << QStringList{"KeyDown 32 0", "KeyPress 32", "KeyUp 32 0"};
        QTest::newRow("Enter") << int(Qt::Key_Return) << QStringLiteral("\r")
                               << QStringList{"KeyDown 13 0", "KeyPress 13", "KeyUp 13 0"};
        // Here the two differ: the key is 65, the character typed is 97.
        QTest::newRow("a") << int(Qt::Key_A) << QStringLiteral("a")
                           << QStringList{"KeyDown 65 0", "KeyPress 97", "KeyUp 65 0"};
        // The key produces no text, so there is no KeyPress.
        QTest::newRow("arrow") << int(Qt::Key_Left) << QString() << QStringList{"KeyDown 37 0", "KeyUp 37 0"};
    }
    void keysRaiseOnlyKeyEvents() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Form form;
        EventLog log(form.button);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(form.button, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(form.button, &up);
        // Comparing the whole list also shows that Space and Enter raise no Click.
        QCOMPARE(log.events, expected);
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellResting));
    }

    void accessKeyClicks() {
        Form form;
        EventLog log(form.button);
        form.button->SetCaption(QStringLiteral("确定(&O)"));
        // The ampersand marks O as the access key and is not shown.
        QCOMPARE(form.button->CaptionLabel()->text(), QStringLiteral("确定(O)"));
        form.window.show();
        form.window.activateWindow();
        // The access key works as a shortcut of the active window, so the key must not be sent
        // before the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        // Sent to the window rather than the button, which need not have the focus.
        QTest::keyClick(&form.window, Qt::Key_O, Qt::AltModifier);
        QCOMPARE(log.Count(QStringLiteral("Click")), 1);
    }

    void captionIsCentredAndMayOverflow_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::newRow("fits") << QStringLiteral("确定") << QSize(75, 23);
        // Here the gaps turn negative but stay equal: a label 100 wide in a button of 40 would
        // start at -30 and stick out by 30 on the right as well.
        QTest::newRow("too long") << QStringLiteral("一段比按钮宽得多的很长很长的标题文字") << QSize(40, 23);
    }
    void captionIsCentredAndMayOverflow() {
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        Form form(size);
        form.button->SetCaption(caption);
        const QLabel* label = form.button->CaptionLabel();
        // The label keeps its full size even when the button is narrower, so its position alone
        // decides the centring.
        QCOMPARE(label->size(), label->sizeHint());
        const int leftGap = label->x();
        const int rightGap = size.width() - (label->x() + label->width());
        // An odd remainder cannot be split evenly: 47 spare pixels give 23 and 24.
        QVERIFY2(qAbs(leftGap - rightGap) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(leftGap).arg(rightGap)));
        const int topGap = label->y();
        const int bottomGap = size.height() - (label->y() + label->height());
        QVERIFY(qAbs(topGap - bottomGap) <= 1);
    }

    void fontChangeLaysOutAgain() {
        Form form;
        form.button->SetCaption(QStringLiteral("确定"));
        const int before = form.button->CaptionLabel()->width();
        QFont big = form.button->Font();
        big.setPointSize(big.pointSize() * 3);
        form.button->setProperty("Font", big);
        QCOMPARE(form.button->CaptionLabel()->font().pointSize(), big.pointSize());
        QVERIFY(form.button->CaptionLabel()->width() > before);
        // The label has to be resized for the new font, not just repainted in it.
        QCOMPARE(form.button->CaptionLabel()->size(), form.button->CaptionLabel()->sizeHint());
    }

    void captionReportsItsOwnPositions() {
        Form form;
        form.button->SetCaption(QStringLiteral("确定"));
        EventLog log(form.button);
        QLabel* label = form.button->CaptionLabel();
        Move(label, QPoint(3, 4));
        Press(label, QPoint(3, 4));
        Release(label, QPoint(2, 5));
        // The move at 3,4 is expected to report the label's own left and top within the button,
        // while press and release report the point within the label. The release is inside the
        // label, so Click follows.
        QCOMPARE(log.events,
                 (QStringList{QStringLiteral("MouseMove 0 0 %1 %2").arg(label->x()).arg(label->y()),
                              "MouseDown 1 0 3 4", "MouseUp 1 0 2 5", "Click"}));
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellResting));
    }

    void ninePieces_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("cell");
        // Same size as a sprite cell, so nothing is stretched; the other rows stretch the width,
        // the height or both. The second column is the cell: 0 resting, 1 pressed, 2 disabled, 3
        // hover, 4 default.
        QTest::newRow("cell size, resting") << QSize(18, 21) << 0;
        QTest::newRow("wide, hover") << QSize(90, 21) << 3;
        QTest::newRow("tall, default") << QSize(18, 60) << 4;
        QTest::newRow("large, pressed") << QSize(120, 47) << 1;
        QTest::newRow("large, disabled") << QSize(75, 23) << 2;
    }
    void ninePieces() {
        QFETCH(QSize, size);
        QFETCH(int, cell);
        Form form(size);
        // Without text the label covers none of the pixels compared below.
        form.button->SetCaption(QString());
        form.window.show(); // a first resize would show the resting look again
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        // Brings the button into the wanted look by ordinary means; the resting cell needs no
        // step.
        if (cell == xpcmdbutton::CellDisabled)
            form.button->SetEnabled(false);
        else if (cell == xpcmdbutton::CellDefault)
            form.button->SetState(xpcmdbutton::Default_);
        else if (cell == xpcmdbutton::CellHover)
            Move(form.button, QPoint(5, 5));
        else if (cell == xpcmdbutton::CellPressed)
            Press(form.button, QPoint(5, 5));
        QCOMPARE(form.button->ShownCell(), cell);
        // Converted so that pixel values come as plain ARGB, the form SpritePixel returns.
        const QImage shot = form.button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // On a scaled screen the grab would be larger than the button, and the positions below
        // would not fit.
        QCOMPARE(shot.size(), size);
        const int w = size.width();
        const int h = size.height();

        // Corners: unscaled copies of the cell's 3-by-3 corners.
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                // Pairs of a point in the picture and its source in the cell. The source offsets
                // are 18 - 3 = 15 across and 21 - 3 = 18 down; in a button 90 wide, column 87
                // comes from column 15.
                const QList<std::pair<QPoint, QPoint>> corners = {{{x, y}, {x, y}},
                                                                  {{w - 3 + x, y}, {15 + x, y}},
                                                                  {{w - 3 + x, h - 3 + y}, {15 + x, 18 + y}},
                                                                  {{x, h - 3 + y}, {x, 18 + y}}};
                for (const auto& [target, source] : corners) {
                    const QRgb expected = SpritePixel(cell, source.x(), source.y());
                    // The rounded corners are open at the outermost pixel, where the window shows
                    // through.
                    if (Opaque(expected))
                        QCOMPARE(shot.pixel(target), expected);
                }
            }
        }
        // Top and bottom edges: the cell's edge rows stretched across, so every column repeats them.
        for (int x = 3; x < w - 3; ++x) {
            for (int y = 0; y < 3; ++y) {
                // Column 3, the first after the corner, stands for the whole edge.
                QCOMPARE(shot.pixel(x, y), SpritePixel(cell, 3, y));
                QCOMPARE(shot.pixel(x, h - 3 + y), SpritePixel(cell, 3, 18 + y));
            }
        }
        // The outer frame line of the left and right edges runs the whole height between the corners.
        for (int y = 3; y < h - 3; ++y) {
            // Row 10 stands for the whole side, so the sprite's outer columns must have one colour
            // between the corners.
            QCOMPARE(shot.pixel(0, y), SpritePixel(cell, 0, 10));
            QCOMPARE(shot.pixel(w - 1, y), SpritePixel(cell, 17, 10));
        }
        // The centre starts and ends with the cell centre's first and last rows.
        const QColor top = shot.pixelColor(w / 2, 3);
        // The last centre row, just above the 3 rows of the bottom edge. At height 21 this is row
        // 17, the source row used below.
        const QColor bottom = shot.pixelColor(w / 2, h - 4);
        const QColor sourceTop = QColor::fromRgb(SpritePixel(cell, 9, 3));
        const QColor sourceBottom = QColor::fromRgb(SpritePixel(cell, 9, 17));
        // A difference of 2 is allowed, since stretching can blend neighbouring rows.
        QVERIFY(qAbs(top.red() - sourceTop.red()) <= 2 && qAbs(top.green() - sourceTop.green()) <= 2);
        QVERIFY(qAbs(bottom.red() - sourceBottom.red()) <= 2 &&
                qAbs(bottom.blue() - sourceBottom.blue()) <= 2);
        // At cell size nothing is stretched, so each opaque pixel has to match exactly, the centre
        // included.
        if (size == QSize(18, 21)) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (Opaque(SpritePixel(cell, x, y)))
                        QCOMPARE(shot.pixel(x, y), SpritePixel(cell, x, y));
        }
    }

    void spriteCellsDiffer() {
        const QImage& sprite = OrvSprites::CmdButton();
        // Five cells of 18 pixels side by side.
        QCOMPARE(sprite.size(), QSize(90, 21));
        // Starting b after a compares each of the ten pairs once. Two equal cells would make a
        // change of look invisible.
        for (int a = 0; a < 5; ++a)
            for (int b = a + 1; b < 5; ++b)
                QVERIFY(sprite.copy(a * 18, 0, 18, 21) != sprite.copy(b * 18, 0, 18, 21));
        // Rounded corners: the outermost corner pixel is open, the frame next to it is solid.
        QCOMPARE(qAlpha(sprite.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(sprite.pixel(0, 10)), 255);
    }

    void propertyBagRoundTrip() {
        Form form;
        QFont font(QStringLiteral("Noto Sans CJK SC"), 14);
        font.setBold(true);
        // Each of the four properties is moved off its default, because a value equal to the
        // default would not be written.
        form.button->SetState(xpcmdbutton::Default_);
        form.button->SetEnabled(false);
        form.button->SetCaption(QStringLiteral("立即执行"));
        form.button->SetFont(font);
        PropertyBag bag;
        form.button->WriteProperties(bag);
        QCOMPARE(bag.Names(), (QStringList{"State", "Enabled", "Caption", "Font"}));

        Form loaded;
        // Takes a copy of the bag's entries, so the order in which the button asks for them can be
        // checked.
        ReadLogBag logged;
        for (const QString& name : bag.Names())
            logged.WriteProperty(name, bag.ReadProperty(name));
        loaded.button->ReadProperties(logged);
        QCOMPARE(logged.reads, (QStringList{"State", "Enabled", "Caption", "Font"}));
        QCOMPARE(loaded.button->State(), xpcmdbutton::Default_);
        QVERIFY(!loaded.button->Enabled());
        QCOMPARE(loaded.button->Caption(), QStringLiteral("立即执行"));
        QCOMPARE(loaded.button->Font(), font);
        // The disabled look hides the state, so the button has to be enabled before the saved one
        // shows.
        loaded.button->SetEnabled(true);
        QCOMPARE(loaded.button->ShownCell(), int(xpcmdbutton::CellDefault)); // saved as default: blue frame
    }

    void defaultsAreNotStored() {
        Form form;
        PropertyBag bag;
        form.button->WriteProperties(bag);
        QCOMPARE(bag.Count(), 0);
    }

    void bagNamesIgnoreCase() {
        Form form;
        PropertyBag bag;
        bag.WriteProperty(QStringLiteral("caption"), QStringLiteral("退出"));
        bag.WriteProperty(QStringLiteral("FONT"), QFont(QStringLiteral("Serif"), 17));
        // A plain number is enough for the state; Enabled is left out and keeps its default.
        bag.WriteProperty(QStringLiteral("state"), 1);
        form.button->ReadProperties(bag);
        QCOMPARE(form.button->Caption(), QStringLiteral("退出"));
        QCOMPARE(form.button->Font().pointSize(), 17);
        QCOMPARE(form.button->State(), xpcmdbutton::Default_);
    }

    void badBagsLoadDefaults_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("State as text") << "State" << QVariant(QStringLiteral("blue"));
        // Two to the power of 40 does not fit into 32 bits. It has to be refused, not cut down to
        // its low bits, which would give 0.
        QTest::newRow("State too large") << "State" << QVariant(qint64(1) << 40);
        // Rounding or cutting off would give 2 or 1, and 1 is a valid state.
        QTest::newRow("State as a fraction") << "State" << QVariant(1.5);
        QTest::newRow("Enabled as a word") << "Enabled" << QVariant(QStringLiteral("maybe"));
        QTest::newRow("Enabled as a font") << "Enabled" << QVariant(QFont());
        QTest::newRow("Caption as a list") << "Caption" << QVariant(QStringList{"a", "b"});
        QTest::newRow("Font as a number") << "Font" << QVariant(12);
        QTest::newRow("Font as an empty text") << "Font" << QVariant(QString());
        // A name the button does not know must not disturb the others.
        QTest::newRow("unknown name") << "Colour" << QVariant(5);
        QTest::newRow("empty value") << "Caption" << QVariant();
    }
    void badBagsLoadDefaults() {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        Form form;
        PropertyBag bag;
        bag.WriteProperty(name, value);
        form.button->ReadProperties(bag);
        QCOMPARE(form.button->State(), xpcmdbutton::Normal_);
        QVERIFY(form.button->Enabled());
        QCOMPARE(form.button->Caption(), QStringLiteral("cmdOK"));
        // The default font is that of the window the button sits in, as the default caption is the
        // object name.
        QCOMPARE(form.button->Font(), form.window.font());
        QCOMPARE(form.button->ShownCell(), int(xpcmdbutton::CellResting));
    }

    void settersTellTheHost() {
        Form form;
        QStringList changed;
        connect(form.button, &OrvControl::PropertyChanged, this,
                [&](const QString& n) { changed.append(n); });
        form.button->setProperty("Caption", QStringLiteral("确定"));
        form.button->setProperty("Font", QFont(QStringLiteral("Serif"), 11));
        form.button->setProperty("Enabled", false);
        form.button->setProperty("State", 1);
        // One notice for each change, in the order the properties were set.
        QCOMPARE(changed, (QStringList{"Caption", "Font", "Enabled", "State"}));
    }

    void accessibleAsAPushButton() {
        Form form;
        form.button->SetCaption(QStringLiteral("立即执行"));
        EventLog log(form.button);
        // Qt creates the interface on demand and keeps it, so the test does not delete it.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(form.button);
        QVERIFY(face != nullptr);
        QCOMPARE(face->role(), QAccessible::PushButton);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("立即执行"));
        QAccessibleActionInterface* actions = face->actionInterface();
        QVERIFY(actions != nullptr);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        // The press action raises Click alone, without the mouse or key events that input would
        // bring.
        QCOMPARE(log.events, QStringList{"Click"});
        // The button can take the focus by Tab as well as by a click.
        QCOMPARE(form.button->focusPolicy(), Qt::StrongFocus);
    }
};

// Creates the QApplication that the widgets need before the tests run.
QTEST_MAIN(TestXpCmdButton)
#include "test_xpcmdbutton.moc"
