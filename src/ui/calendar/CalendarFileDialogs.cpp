#include "calendar/CalendarFileDialogs.h"

#include "calendar/CalendarExport.h"
#include "calendar/CalendarImport.h"
#include "reminders/TodayReminds.h"
#include "services/ErrorOut.h"
#include "services/FileDialog.h"
#include "services/MessageBox.h"
#include "widgets/ImportProgress.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {
const QString kFilter = QStringLiteral("iCalendar 文件 (*.ics)");

// Reads the calendar on a worker, so the window and every reminder pop-up go on answering; a long read shows
// a window-modal progress with "取消". Nothing is stored yet, so a cancel leaves the data as it was. None
// with the message on failure, none with an empty message when canceled.
std::optional<CalendarImport> ReadWithProgress(QWidget* parent, const QString& path, QString* error) {
    struct Shared {
        std::atomic<int> permille{0};
        std::atomic<bool> cancel{false};
    };
    const auto shared = std::make_shared<Shared>();
    // A short file is read before the dialog would show.
    const QPointer<QProgressDialog> progress =
        MakeImportProgress(parent, QStringLiteral("导入日历"), QStringLiteral("正在读取日历……"), 400);

    std::optional<CalendarImport> calendar;
    QString reason;
    QThread* worker = QThread::create([shared, path, &calendar, &reason] {
        calendar = ReadCalendarFile(path, &reason, [shared](int permille) {
            shared->permille = permille;
            return !shared->cancel;
        });
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QObject::connect(progress, &QProgressDialog::canceled, &loop, [shared, progress] {
        shared->cancel = true;
        progress->setLabelText(QStringLiteral("正在取消……"));
    });
    QObject::connect(progress, &QObject::destroyed, &loop, [shared] { shared->cancel = true; });
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, progress, [shared, progress] {
        if (!shared->cancel)
            progress->setValue(shared->permille);
    });
    tick.start();
    worker->start();
    loop.exec();
    // The loop also ends when the program quits: the reading is then canceled and waited for.
    if (worker->isRunning())
        shared->cancel = true;
    worker->wait();
    delete worker;
    const bool canceled = shared->cancel;
    delete progress.data();
    if (canceled) {
        SetError(error, QString());
        return std::nullopt;
    }
    SetError(error, reason);
    return calendar;
}
} // namespace

void ExportCalendarThroughDialog() {
    const QString path = Service<IFileDialog>::Get().GetSaveFileName(
        kFilter, QDir::home().filePath(QStringLiteral("Quillon.ics")));
    if (path.isEmpty())
        return;
    QString error;
    const std::optional<ExportResult> result = ExportCalendarFile(path, &error);
    if (!result) {
        MsgBox(error, IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
        return;
    }
    QString message = QStringLiteral("已导出提醒 %1 个、任务 %2 个到“%3”。")
                          .arg(result->reminders)
                          .arg(result->tasks)
                          .arg(path);
    if (!result->skipped.isEmpty())
        message += QStringLiteral("\r\n以下记录无法读取，没有导出：\r\n") +
                   result->skipped.join(QStringLiteral("\r\n"));
    MsgBox(message, IMessageBox::Buttons::Ok, IMessageBox::Icon::Information);
}

bool ImportCalendarThroughDialog(QWidget* parent) {
    const QString path = Service<IFileDialog>::Get().GetOpenFileName(kFilter, QDir::homePath());
    if (path.isEmpty())
        return false;
    QString error;
    const QPointer<QWidget> window(parent);
    const std::optional<CalendarImport> calendar = ReadWithProgress(parent, path, &error);
    if (!window)
        return false; // closed by quitting meanwhile; the reading was canceled with it
    if (!calendar) {
        if (error.isEmpty())
            MsgBox(QStringLiteral("导入已取消，没有导入任何内容。"), IMessageBox::Buttons::Ok,
                   IMessageBox::Icon::Information);
        else
            MsgBox(error, IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
        return false;
    }
    // A file from elsewhere could shut the computer down or open anything: only when the user says so.
    const QStringList actions = calendar->Actions();
    bool keepActions = false;
    if (!actions.isEmpty()) {
        keepActions =
            MsgBox(QStringLiteral("日历中有 %1 个提醒带有操作：\r\n%2\r\n\r\n要连同这些操作一起导入吗？"
                                  "选“否”则只导入提醒本身。")
                       .arg(actions.size())
                       .arg(actions.join(QStringLiteral("\r\n"))),
                   IMessageBox::Buttons::YesNoDefaultNo,
                   IMessageBox::Icon::Question) == IMessageBox::Answer::Yes;
    }
    const std::optional<ImportSummary> summary = ApplyCalendarImport(*calendar, keepActions, &error);
    if (!summary) {
        MsgBox(error, IMessageBox::Buttons::Ok, IMessageBox::Icon::Warning);
        return false;
    }
    const bool changed = summary->reminders > 0 || summary->tasks > 0;
    // Today's list gains the imported reminders of today; its snoozes and shown marks stay.
    QString reloadError;
    if (summary->reminders > 0 && !LoadTodayReminds(&reloadError))
        MsgBox(reloadError);
    QString message = summary->Line() + QStringLiteral("。");
    if (!summary->reasons.isEmpty())
        message += QStringLiteral("\r\n") + summary->reasons.join(QStringLiteral("\r\n"));
    MsgBox(message, IMessageBox::Buttons::Ok, IMessageBox::Icon::Information);
    return changed;
}
