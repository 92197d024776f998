#pragma once

#include "Fakes.h"
#include "FakesControls.h"
#include "WindowCleanup.h"

#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "store/AutoRecord.h"
#include "store/Database.h"
#include "tasks/TaskManager.h"
#include "widgets/ChildWindow.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <functional>

// The main window as the task windows see it: a date picker's value and the help text.
class FakeMainFrame final : public IMainFrame {
public:
    QDateTime date;
    QString help = QStringLiteral("untouched");
    QDateTime CurrentDate() const override { return date; }
    void SetHelpText(const QString& text) override { help = text; }
    void SaveToDo() override {}
};

// Fakes, a fresh database, the main window's date and the fake clock, for the task windows' tests.
struct AffairsWorld {
    static inline const QDate kToday{2009, 3, 15}; // a Sunday

    TestServices services;
    FakeMainFrame mainFrame;
    ServiceGuard<IMainFrame> mainFrameGuard{&mainFrame};

    AffairsWorld() {
        services.clock.now = QDateTime(kToday, QTime(14, 31, 2));
        mainFrame.date = services.clock.now;
        if (!services.OpenDatabase())
            qFatal("no database");
    }
    ~AffairsWorld() {
        DeleteTopLevelWindows();
        ClearTodayReminds();
    }

    static QString AddTask(qint16 type, const QDateTime& time, const QString& name, qint16 value = 3,
                           const QString& prament = QStringLiteral("工作")) {
        cTask task;
        task.TaskType = type;
        task.TaskTime = time;
        task.TaskValue = value;
        task.TaskName = name;
        task.TaskContent = name + QStringLiteral(" 备注");
        task.TaskPrament = prament;
        return cTaskManager().Add(task);
    }
    static cTask ReadTask(const QString& id) {
        const cTasks found = cTaskManager().GetTask(cTaskCondition::ById(id));
        return found.IsEmpty() ? cTask() : *found.Item(1);
    }
    static QString AddRemind(const QString& type, const QDate& day, const QTime& time, const QString& text,
                             const QString& assort = QStringLiteral("工作")) {
        return clsRemind().Add(type, time, day, 1, 1, text, 0, QStringLiteral("File:"), QString(), 0,
                               QStringLiteral("0"), 0, assort);
    }
    static int CountRows(const QString& statement, const QVariantList& values = {}) {
        const std::optional<RecordSet> rows = Select(statement, values);
        return rows ? int(rows->RecordCount()) : -1;
    }
};

// Types `text` into the widget as key presses carrying their characters, the way a committed input method
// delivers Chinese text (QTest::keyClicks takes Latin-1 only).
inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Runs `act` on the modal dialog of type T as soon as it is open, while `open` (which opens it) waits.
// A dialog that `act` left open is closed afterwards and reported through `leftOpen`.
template <class T>
void WithModal(const std::function<void()>& open, const std::function<void(T*)>& act,
               bool* leftOpen = nullptr) {
    bool seen = false;
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        act(dialog);
        if (dialog->isVisible()) {
            stillOpen = true;
            dialog->reject();
        }
    });
    open();
    QVERIFY2(seen, "the dialog did not open");
    if (leftOpen)
        *leftOpen = stillOpen;
}
