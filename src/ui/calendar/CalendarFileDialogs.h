#pragma once

// "导出日历(iCalendar)..." and "导入日历(iCalendar)...", as the windows' menus offer them.

// The captions of the two menu entries.
inline constexpr const char* kExportCalendarCaption = "导出日历(iCalendar)...";
inline constexpr const char* kImportCalendarCaption = "导入日历(iCalendar)...";

// Asks for a file through the file-dialog service and writes every reminder and task to it, then says how
// many. Nothing is written when the user cancels.
void ExportCalendarThroughDialog();

// Asks for a file, reads it, asks before taking any action a reminder carries ("否" by default), stores it
// and shows the summary with the reasons for what was skipped. Today's list is reloaded. True when anything
// was stored, so the caller refreshes its lists.
bool ImportCalendarThroughDialog();
