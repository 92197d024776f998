// Every window of the program, walked as a screen reader meets it: each control a user can reach has a
// name, and a control with a caption of its own is named by that caption.
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesWindows.h"
#include "WindowCleanup.h"

#include "app/frmAbout.h"
#include "app/mdMain.h"
#include "contacts/frmNetworking.h"
#include "mainwindow/Notes.h"
#include "mainwindow/frmMain.h"
#include "memo/frmMemo.h"
#include "reminders/RemindCodes.h"
#include "reminders/RemindPopups.h"
#include "reminders/RemindUi.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "reminders/frmAdd.h"
#include "reminders/frmDoSystem.h"
#include "settings/frmBackup.h"
#include "settings/frmLogin.h"
#include "settings/frmSetup.h"
#include "store/frmTypeEdit.h"
#include "tasks/frmTaskEdit.h"
#include "widgets/ControlHost.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

// A caption as it is read: without its access-key marks ("&&" stands for "&"), blanks and a trailing colon.
QString Readable(const QString& caption) {
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        text.append(caption[i]);
    }
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text.trimmed();
}

// Arrows such as "<<" or "…" say nothing read aloud; such a button is named by what it does, its tooltip.
bool IsSymbolOnly(const QString& caption) {
    for (QChar c : caption) {
        if (c.isLetterOrNumber())
            return false;
    }
    return true;
}

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (face == nullptr)
        return QString();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Qt on Linux gives a drop-down its value as name and leaves the label to the label relation (a
        // buddy label beside it); where no label is, only its own accessible name can say what it is.
        for (const auto& relation : face->relations(QAccessible::Label)) {
            const QString label = relation.first->text(QAccessible::Name);
            if (!label.trimmed().isEmpty())
                return label;
        }
        return combo->accessibleName();
    }
    return face->text(QAccessible::Name);
}

// A styled control of the OrvButton library: it carries its caption as a property.
bool IsStyledControl(const QWidget* widget) {
    return widget->metaObject()->indexOfProperty("Caption") >= 0;
}

bool IsCheckOrOption(const QWidget* widget) {
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
        return true;
    const QByteArray kind = widget->metaObject()->className();
    return IsStyledControl(widget) && (kind == "xpcheckbox" || kind == "xpradiobutton");
}

// The caption a person reads on the control itself, or a null text when it has none.
QString OwnCaption(QWidget* widget) {
    if (IsStyledControl(widget))
        return widget->property("Caption").toString();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return QString();
}

// Shown with its window, or on a page a tab or stack hides until it is chosen.
bool IsShownOrOnAPage(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget; w != nullptr && w != window; w = w->parentWidget()) {
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    }
    return true;
}

// The parts of a compound control (the text box of a combo or spin box, the caption of a styled button)
// are read as that control.
bool IsPartOfControl(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            IsStyledControl(w))
            return true;
    }
    return false;
}

// What the user can reach: what takes the keyboard focus itself, and the buttons of a toolbar (they take
// none, but are pressed with the pointer or by a screen reader's action). A widget that hands its focus on
// to another control (a tab widget to its tab bar) is read as that control, which is walked in its place.
bool IsControl(QWidget* widget, QWidget* window) {
    if (qobject_cast<QAbstractButton*>(widget) && qobject_cast<QToolBar*>(widget->parentWidget()))
        return true;
    if (widget->focusPolicy() == Qt::NoFocus)
        return false;
    QWidget* proxy = widget->focusProxy();
    return proxy == nullptr || IsPartOfControl(proxy, window);
}

// "window/control": the window is the top-level one, or the child window of the main window.
QString Where(QWidget* widget, QWidget* window) {
    QString windowName = window->objectName();
    for (QWidget* w = widget; w != nullptr && w != window; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget()) && !w->objectName().isEmpty()) {
            windowName = w->objectName();
            break;
        }
    }
    QString control = widget->objectName();
    if (control.isEmpty()) {
        control = QString::fromLatin1(widget->metaObject()->className());
        for (QWidget* w = widget->parentWidget(); w != nullptr && w != window; w = w->parentWidget()) {
            if (!w->objectName().isEmpty()) {
                control += QStringLiteral(" in ") + w->objectName();
                break;
            }
        }
    }
    return windowName + QLatin1Char('/') + control;
}

// Every fault a screen reader user meets in `window`, as "window/control: problem".
QStringList Walk(QWidget* window) {
    QStringList problems;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (!IsShownOrOnAPage(widget, window) || IsPartOfControl(widget, window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && label->buddy() && IsCheckOrOption(label->buddy())) {
            problems.append(Where(label->buddy(), window) +
                            QStringLiteral(": the label \"%1\" is its buddy").arg(label->text()));
        }
        if (widget->isWindow() || !IsControl(widget, window))
            continue;
        const QString name = AccessibleName(widget);
        const QString caption = Readable(OwnCaption(widget));
        if (name.trimmed().isEmpty()) {
            problems.append(Where(widget, window) + QStringLiteral(": no accessible name"));
        } else if (!caption.isEmpty() && Readable(name) != caption) {
            const bool namedByTip = IsSymbolOnly(caption) && Readable(name) == Readable(widget->toolTip());
            if (!namedByTip) {
                problems.append(
                    Where(widget, window) +
                    QStringLiteral(": named \"%1\", not by its caption \"%2\"").arg(name, caption));
            }
        }
    }
    return problems;
}

// Walks the modal window that `open` shows, then closes it with `close`.
QStringList WalkModal(const std::function<void()>& open, const std::function<void(QWidget*)>& close,
                      const std::function<void(QWidget*)>& prepare = {}) {
    QStringList problems;
    bool walked = false;
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr)
            return;
        if (prepare)
            prepare(window);
        problems = Walk(window);
        walked = true;
        close(window);
    });
    open();
    if (!walked)
        problems.append(QStringLiteral("the window did not open"));
    return problems;
}

QString Report(const QStringList& problems) {
    return QStringLiteral("\n  ") + problems.join(QStringLiteral("\n  "));
}

struct World {
    TestServices services;
    FakeFileDialog fileDialog;
    ServiceGuard<IFileDialog> fileDialogGuard{&fileDialog};

    World() {
        services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(14, 30));
        if (!services.OpenDatabase())
            qFatal("no database");
        gNotes.Clear();
    }
    ~World() {
        DeleteTopLevelWindows();
        ClearTodayReminds();
        gNotes.Clear();
    }
};
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    // The walk itself: it finds an unnamed picture button (also in a toolbar and on a page not in front), a
    // check box named by the group label beside it, a styled check box without a caption, a drop-down read
    // by its value alone; it passes a styled button read by its caption, an arrow button named by its
    // tooltip, a drop-down with its label, a tab widget read through its tab bar, and a hidden box.
    void walkFindsUnnamedAndMisnamedControls() {
        QWidget window;
        window.setObjectName(QStringLiteral("frmSample"));
        auto* layout = new QVBoxLayout(&window);
        auto* picture = new QToolButton(&window);
        picture->setObjectName(QStringLiteral("cmdPicture"));
        picture->setIcon(QIcon(QPixmap(16, 16)));
        layout->addWidget(picture);
        auto* check = new QCheckBox(QStringLiteral("显示提醒"), &window);
        check->setObjectName(QStringLiteral("chkShow"));
        auto* group = new QLabel(QStringLiteral("提醒设置"), &window);
        group->setBuddy(check);
        check->setAccessibleName(group->text());
        layout->addWidget(check);
        QWidget* styledCheck = ControlHost::CreateControl(QLatin1String(ControlHost::kCheckBox), &window);
        QVERIFY(styledCheck);
        styledCheck->setObjectName(QStringLiteral("chkStyled"));
        styledCheck->setProperty("Caption", QString());
        layout->addWidget(styledCheck);
        QWidget* styled = ControlHost::CreateCommandButton(QStringLiteral("确定(&O)"), &window);
        QVERIFY(styled);
        styled->setObjectName(QStringLiteral("cmdOK"));
        layout->addWidget(styled);
        auto* arrow = new QPushButton(QStringLiteral("<<"), &window);
        arrow->setObjectName(QStringLiteral("cmdBack"));
        arrow->setToolTip(QStringLiteral("上月"));
        arrow->setAccessibleName(QStringLiteral("上月"));
        layout->addWidget(arrow);
        auto* toolbar = new QToolBar(&window);
        toolbar->setObjectName(QStringLiteral("tbrStyle"));
        toolbar->addAction(QIcon(QPixmap(16, 16)), QString());
        layout->addWidget(toolbar);
        auto* tabs = new QTabWidget(&window);
        tabs->setObjectName(QStringLiteral("tabPages"));
        tabs->addTab(new QWidget, QStringLiteral("常规"));
        auto* behind = new QWidget;
        auto* unnamed = new QLineEdit(behind);
        unnamed->setObjectName(QStringLiteral("txtBehind"));
        tabs->addTab(behind, QStringLiteral("提醒"));
        layout->addWidget(tabs);
        auto* minutes = new QComboBox(&window);
        minutes->setObjectName(QStringLiteral("cboMinutes"));
        minutes->addItem(QStringLiteral("10"));
        layout->addWidget(minutes);
        auto* kind = new QComboBox(&window);
        kind->setObjectName(QStringLiteral("cboKind"));
        kind->addItem(QStringLiteral("年度"));
        auto* kindLabel = new QLabel(QStringLiteral("任务性质"), &window);
        kindLabel->setBuddy(kind);
        layout->addWidget(kindLabel);
        layout->addWidget(kind);
        auto* hidden = new QLineEdit(&window);
        hidden->setObjectName(QStringLiteral("txtHidden"));
        hidden->hide();
        window.show();

        QStringList problems = Walk(&window);
        problems.sort();
        QCOMPARE(problems,
                 (QStringList{
                     QStringLiteral("frmSample/QToolButton in tbrStyle: no accessible name"),
                     QStringLiteral("frmSample/cboMinutes: no accessible name"),
                     QStringLiteral("frmSample/chkShow: named \"提醒设置\", not by its caption \"显示提醒\""),
                     QStringLiteral("frmSample/chkShow: the label \"提醒设置\" is its buddy"),
                     QStringLiteral("frmSample/chkStyled: no accessible name"),
                     QStringLiteral("frmSample/cmdPicture: no accessible name"),
                     QStringLiteral("frmSample/txtBehind: no accessible name"),
                 }));
    }

    // The main window with its three child windows open in its document area.
    void mainWindowAndChildWindows() {
        World world;
        auto* window = new frmMain;
        window->ShowWindow();
        window->OpenMyAffairs(QDateTime());
        window->OpenScheduleGrid(QDateTime());
        window->OpenContacts();
        const QStringList problems = Walk(window);
        QVERIFY2(problems.isEmpty(), qPrintable(Report(problems)));
    }

    // Both pages, with the target of "打开文件" shown, and the category editor it opens.
    void reminderEditorAndCategoryEditor() {
        World world;
        frmAdd editor;
        QStringList problems;
        QTimer::singleShot(0, &editor, [&] {
            auto* action = editor.findChild<QComboBox*>(QStringLiteral("imgcboWorkType"));
            for (int i = 0; i < action->count(); ++i) {
                if (action->itemText(i) == QStringLiteral("打开文件"))
                    action->setCurrentIndex(i);
            }
            problems += Walk(&editor);
            problems +=
                WalkModal([&] { editor.findChild<QToolButton*>(QStringLiteral("cmdSetupType"))->click(); },
                          [](QWidget* w) { static_cast<frmTypeEdit*>(w)->CloseMe(); });
            editor.CloseMe();
        });
        editor.ShowMe(QDateTime());
        QVERIFY2(problems.isEmpty(), qPrintable(Report(problems)));
    }

    void taskEditor() {
        World world;
        frmTaskEdit editor;
        const QStringList problems = WalkModal([&] { editor.ShowMe(QDateTime()); },
                                               [](QWidget* w) { static_cast<frmTaskEdit*>(w)->CloseMe(); });
        QVERIFY2(problems.isEmpty(), qPrintable(Report(problems)));
    }

    void contactEditor() {
        World world;
        frmNetworking editor;
        const QStringList problems =
            WalkModal([&] { editor.Add(); }, [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QVERIFY2(problems.isEmpty(), qPrintable(Report(problems)));
    }

    // Every page of the settings, and the backup window it opens.
    void settingsAndBackup() {
        World world;
        auto* setup = new frmSetup;
        setup->ShowMe();
        QStringList problems = Walk(setup);
        problems += WalkModal([&] { setup->findChild<QPushButton*>(QStringLiteral("cmdBackup"))->click(); },
                              [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QVERIFY2(problems.isEmpty(), qPrintable(Report(problems)));
    }

    void passwordPrompt() {
        World world;
        frmLogin login;
        login.show();
        const QStringList problems = Walk(&login);
        QVERIFY2(problems.isEmpty(), qPrintable(Report(problems)));
    }

    void countdown_data() {
        QTest::addColumn<int>("closeAuto");
        QTest::newRow("counts down") << 0;
        QTest::newRow("waits for the user") << 1;
    }
    void countdown() {
        QFETCH(int, closeAuto);
        World world;
        gCloseAuto = qint16(closeAuto);
        auto* countdown = new frmDoSystem;
        countdown->ShowMe(kPowerShutdown);
        const QStringList problems = Walk(countdown);
        countdown->CloseMe();
        gCloseAuto = 0;
        QVERIFY2(problems.isEmpty(), qPrintable(Report(problems)));
    }

    void aboutAndMemo() {
        World world;
        frmAbout about;
        about.show();
        QStringList problems = Walk(&about);
        problems += Walk(frmMemo::ShowMemo());
        QVERIFY2(problems.isEmpty(), qPrintable(Report(problems)));
    }

    void reminderPopups_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("plain") << 1;
        QTest::newRow("picture") << 2;
        QTest::newRow("drawn") << 3;
    }
    void reminderPopups() {
        QFETCH(int, style);
        World world;
        auto remind = std::make_shared<cRemind>();
        remind->RemindText = QStringLiteral("开会");
        remind->RemindTime = cMoment::TimeOfDay(QTime(14, 30));
        RemindPopup* popup = nullptr;
        if (style == 1)
            popup = new frmRemindShow;
        else if (style == 2)
            popup = new frmRemindShowPic;
        else
            popup = new frmRemindShowDraw(PopupDrawnPicture());
        popup->ShowMe(remind);
        const QStringList problems = Walk(popup);
        popup->CloseMe();
        QVERIFY2(problems.isEmpty(), qPrintable(Report(problems)));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
