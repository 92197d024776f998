#include "calendar/CalendarFileDialogs.h"

#include "calendar/CalendarExport.h"
#include "calendar/CalendarImport.h"
#include "reminders/TodayReminds.h"
#include "services/FileDialog.h"
#include "services/MessageBox.h"

#include <QDir>

namespace {
const QString kFilter = QStringLiteral("iCalendar 文件 (*.ics)");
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

bool ImportCalendarThroughDialog() {
    const QString path = Service<IFileDialog>::Get().GetOpenFileName(kFilter, QDir::homePath());
    if (path.isEmpty())
        return false;
    QString error;
    const std::optional<CalendarImport> calendar = ReadCalendarFile(path, &error);
    if (!calendar) {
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
