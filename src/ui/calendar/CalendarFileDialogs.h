#pragma once

// "导出日历(iCalendar)..." and "导入日历(iCalendar)...", as the windows' menus offer them.

class QWidget;

// The captions of the two menu entries.
inline constexpr const char* kExportCalendarCaption = "导出日历(iCalendar)...";
inline constexpr const char* kImportCalendarCaption = "导入日历(iCalendar)...";

// Asks for a file through the file-dialog service and writes every reminder and task to it, then says how
// many. Nothing is written when the user cancels.
void ExportCalendarThroughDialog();

// Asks for a file, reads it on a worker (a long read behind a progress dialog with "取消", modal to
// `parent`), asks before taking any action a reminder carries ("否" by default), stores it in one transaction
// and shows the summary with the reasons for what was skipped. A cancel stores nothing. Today's list is
// reloaded. True when anything was stored, so the caller refreshes its lists.
bool ImportCalendarThroughDialog(QWidget* parent);
