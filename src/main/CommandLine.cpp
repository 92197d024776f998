#include "CommandLine.h"

#include "Version.h"
#include "calendar/CalendarExport.h"
#include "calendar/CalendarImport.h"
#include "services/Clock.h"
#include "services/MessageBox.h"
#include "services/ProgramFolder.h"
#include "settings/Password.h"
#include "store/Database.h"
#include "store/Setup.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {
// Anything the stores would show in a window goes to standard error: there is no window here.
class StandardErrorMessages final : public IMessageBox {
public:
    Answer Show(const QString& text, Buttons buttons, Icon) override {
        QTextStream(stderr) << text << Qt::endl;
        switch (buttons) {
        case Buttons::Ok:
        case Buttons::OkCancel:
            return Answer::Ok;
        default:
            return Answer::No;
        }
    }
};

bool AsksForCommandLine(int argc, char* argv[]) {
    static const char* const kJobs[] = {
        "--export-ics", "--import-ics", "--keep-actions", "--help", "-h", "--version", "-v"};
    for (int i = 1; i < argc; ++i) {
        for (const char* job : kJobs) {
            const size_t length = std::strlen(job);
            if (std::strncmp(argv[i], job, length) == 0 &&
                (argv[i][length] == '\0' || argv[i][length] == '='))
                return true;
        }
    }
    return false;
}

int Fail(const QString& line) {
    QTextStream(stderr) << line << Qt::endl;
    return 1;
}

bool OpenStore(QString* error) {
    return EnsureProgramFolder(error) && OpenDatabase(error);
}

// The start-up password guards the data from the command line as it does from the windows: it is read
// from standard input, without echo on a terminal, and checked before anything is read or written.
bool PasswordPasses() {
    if (GetSetup(QStringLiteral("IsSetupPassword")) != QLatin1String("1"))
        return true;
    QTextStream(stderr) << QStringLiteral("请输入启动密码：") << Qt::flush;
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string typed;
    const bool read = static_cast<bool>(std::getline(std::cin, typed));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        QTextStream err(stderr);
        err << Qt::endl;
    }
    return read && CheckPassword(QString::fromStdString(typed), GetSetup(QStringLiteral("pw")));
}
} // namespace

std::optional<int> RunCommandLine(int argc, char* argv[]) {
    if (!AsksForCommandLine(argc, argv))
        return std::nullopt;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quillon：提醒、任务与日程。给出下面的选项时，做完这件事就退出。"));
    const QCommandLineOption exportIcs(
        QStringLiteral("export-ics"),
        QStringLiteral("把所有提醒和任务导出为 iCalendar 文件（“-”为标准输出）。"), QStringLiteral("文件"));
    const QCommandLineOption importIcs(QStringLiteral("import-ics"),
                                       QStringLiteral("从 iCalendar 文件导入提醒和任务，并打印摘要。"),
                                       QStringLiteral("文件"));
    const QCommandLineOption keepActions(
        QStringLiteral("keep-actions"),
        QStringLiteral("导入时保留提醒的操作（打开文件或网页、关机、重启、退出）；"
                       "默认不导入它们。"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示本帮助。"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("显示版本。"));
    parser.addOptions({exportIcs, importIcs, keepActions, help, version});
    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        return Fail(
            unknown.isEmpty()
                ? QStringLiteral(
                      "命令行有误：--export-ics 和 --import-ics 后面要跟一个文件名。用 --help 查看用法。")
                : QStringLiteral("命令行有误：不认识的选项“%1”。用 --help 查看用法。").arg(unknown.first()));
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(QStringLiteral("Usage:"), QStringLiteral("用法："));
        text.replace(QStringLiteral("[options]"), QStringLiteral("[选项]"));
        text.replace(QStringLiteral("Options:"), QStringLiteral("选项："));
        QTextStream(stdout) << text;
        return 0;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << QStringLiteral("Quillon %1").arg(QStringLiteral(QUILLON_VERSION)) << Qt::endl;
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("命令行有误：多余的参数“%1”。用 --help 查看用法。")
                        .arg(parser.positionalArguments().first()));
    if (parser.isSet(exportIcs) == parser.isSet(importIcs))
        return Fail(parser.isSet(exportIcs)
                        ? QStringLiteral("命令行有误：一次只能导出或导入，不能同时做两件事。")
                        : QStringLiteral("命令行有误：--keep-actions 只能和 --import-ics 一起用。"));
    if (parser.isSet(keepActions) && !parser.isSet(importIcs))
        return Fail(QStringLiteral("命令行有误：--keep-actions 只能和 --import-ics 一起用。"));

    SystemClock clock;
    XdgProgramFolder folder;
    StandardErrorMessages messages;
    ServiceGuard<IClock> clockGuard(&clock);
    ServiceGuard<IProgramFolder> folderGuard(&folder);
    ServiceGuard<IMessageBox> messagesGuard(&messages);
    QString error;
    if (!OpenStore(&error))
        return Fail(QStringLiteral("无法打开 Quillon 的数据库：%1").arg(error.simplified()));
    if (!PasswordPasses())
        return Fail(QStringLiteral("密码错误，没有读写任何数据。"));

    if (parser.isSet(exportIcs)) {
        const std::optional<ExportResult> result = ExportCalendarFile(parser.value(exportIcs), &error);
        if (!result)
            return Fail(error.simplified());
        for (const QString& line : result->skipped)
            QTextStream(stderr) << line << Qt::endl;
        return 0;
    }
    const std::optional<CalendarImport> calendar = ReadCalendarFile(parser.value(importIcs), &error);
    if (!calendar)
        return Fail(error.simplified());
    const bool keep = parser.isSet(keepActions);
    const std::optional<ImportSummary> summary = ApplyCalendarImport(*calendar, keep, &error);
    if (!summary)
        return Fail(error.simplified());
    QTextStream out(stdout);
    out << summary->Line() << Qt::endl;
    for (const QString& reason : summary->reasons)
        out << QStringLiteral("  ") << reason << Qt::endl;
    const QStringList actions = calendar->Actions();
    if (!keep && !actions.isEmpty()) {
        out << QStringLiteral("  以下提醒的操作没有导入（要导入它们，请加 --keep-actions）：") << Qt::endl;
        for (const QString& action : actions)
            out << QStringLiteral("    ") << action << Qt::endl;
    }
    return 0;
}
