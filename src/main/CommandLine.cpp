#include "CommandLine.h"

#include "Version.h"
#include "calendar/CalendarExport.h"
#include "calendar/CalendarImport.h"
#include "calendar/QuickAdd.h"
#include "dav/SyncAccount.h"
#include "reminders/TodayReminds.h"
#include "services/Clock.h"
#include "services/MessageBox.h"
#include "services/ProgramFolder.h"
#include "settings/Password.h"
#include "store/Database.h"
#include "store/Setup.h"
#include "sync/SyncScheduler.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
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

// What a job prints, and whether it changed the data.
struct JobOutput {
    QByteArray out;
    QByteArray err;
    bool changedData = false;

    void Out(const QString& line) { out += (line + QLatin1Char('\n')).toUtf8(); }
    void Err(const QString& line) { err += (line + QLatin1Char('\n')).toUtf8(); }
};

int Fail(JobOutput* output, const QString& line) {
    output->Err(line);
    return 1;
}

// A job of the command line. Where it runs (here, or in the Quillon already running), the password and the
// printing are the same for every job; a job only reads its options and does its work.
struct CommandLineJob {
    QCommandLineOption option;            // asks for the job
    QList<QCommandLineOption> companions; // go with this job only
    QStringList fileOptions;              // names of options whose value is a file ("-" stays as it is)
    std::function<int(const QCommandLineParser&, JobOutput*)> run; // the data open, the password passed
};

// ---- The jobs ----

CommandLineJob ExportIcsJob() {
    return {QCommandLineOption(QStringLiteral("export-ics"),
                               QStringLiteral("把所有提醒和任务导出为 iCalendar 文件（“-”为标准输出）。"),
                               QStringLiteral("文件")),
            {QCommandLineOption(QStringLiteral("holidays"),
                                QStringLiteral("导出时也写入节日，作为每年重复的全天事件（农历节日用 "
                                               "RSCALE=CHINESE 规则）。")),
             QCommandLineOption(QStringLiteral("holiday-years"),
                                QStringLiteral("农历节日不用 RSCALE 规则，而写出今后若干年的日期，"
                                               "供不认识 RSCALE 的日历程序使用（1 到 100）。"),
                                QStringLiteral("年数"))},
            {QStringLiteral("export-ics")},
            [](const QCommandLineParser& parser, JobOutput* output) {
                const QString path = parser.value(QStringLiteral("export-ics"));
                HolidayExport holidays;
                holidays.include = parser.isSet(QStringLiteral("holidays"));
                if (parser.isSet(QStringLiteral("holiday-years"))) {
                    bool number = false;
                    holidays.writtenYears = parser.value(QStringLiteral("holiday-years")).toInt(&number);
                    if (!number || holidays.writtenYears < 1 || holidays.writtenYears > 100)
                        return Fail(output,
                                    QStringLiteral("命令行有误：--holiday-years 要跟 1 到 100 的年数。"));
                    if (!holidays.include)
                        return Fail(output,
                                    QStringLiteral("命令行有误：--holiday-years 只能和 --holidays 一起用。"));
                }
                QString error;
                std::optional<ExportResult> result;
                if (path == QLatin1String("-")) {
                    QByteArray bytes;
                    result = ExportCalendarBytes(&bytes, &error, holidays);
                    if (!result)
                        return Fail(output, QStringLiteral("无法导出日历到标准输出：读取数据库失败（%1）。")
                                                .arg(error.simplified()));
                    output->out += bytes;
                } else {
                    result = ExportCalendarFile(path, &error, holidays);
                    if (!result)
                        return Fail(output, error.simplified());
                }
                for (const QString& line : result->skipped)
                    output->Err(line);
                return 0;
            }};
}

CommandLineJob ImportIcsJob() {
    return {QCommandLineOption(QStringLiteral("import-ics"),
                               QStringLiteral("从 iCalendar 文件导入提醒和任务，并打印摘要。"),
                               QStringLiteral("文件")),
            {QCommandLineOption(QStringLiteral("keep-actions"),
                                QStringLiteral("导入时保留提醒的操作（打开文件或网页、关机、重启、退出）；"
                                               "默认不导入它们。"))},
            {QStringLiteral("import-ics")},
            [](const QCommandLineParser& parser, JobOutput* output) {
                QString error;
                const std::optional<CalendarImport> calendar =
                    ReadCalendarFile(parser.value(QStringLiteral("import-ics")), &error);
                if (!calendar)
                    return Fail(output, error.simplified());
                const bool keep = parser.isSet(QStringLiteral("keep-actions"));
                const std::optional<ImportSummary> summary = ApplyCalendarImport(*calendar, keep, &error);
                if (!summary)
                    return Fail(output, error.simplified());
                output->changedData = summary->reminders > 0 || summary->tasks > 0;
                output->Out(summary->Line());
                for (const QString& reason : summary->reasons)
                    output->Out(QStringLiteral("  ") + reason);
                const QStringList actions = calendar->Actions();
                if (!keep && !actions.isEmpty()) {
                    output->Out(
                        QStringLiteral("  以下提醒的操作没有导入（要导入它们，请加 --keep-actions）："));
                    for (const QString& action : actions)
                        output->Out(QStringLiteral("    ") + action);
                }
                return 0;
            }};
}

// --sync: one sync of this user's account through the scheduler, so that in the running Quillon it never
// runs beside the scheduler's own. Here, without the program's services, the HTTP runner and the Secret
// Service are made for the job; without a Secret Service the sync is tried without a password (a server
// of this machine needs none) rather than waiting on a prompt nobody may see.
CommandLineJob SyncJob() {
    return {
        QCommandLineOption(QStringLiteral("sync"),
                           QStringLiteral("与设置的 CalDAV/CardDAV 服务器同步一次，并打印摘要。")),
        {},
        {},
        [](const QCommandLineParser&, JobOutput* output) {
            LazySyncRunner runner(QCoreApplication::applicationDirPath());
            std::optional<ServiceGuard<ISyncRunner>> runnerGuard;
            std::optional<ServiceGuard<ISyncSecrets>> secretsGuard;
            if (!Service<ISyncRunner>::IsSet())
                runnerGuard.emplace(&runner);
            if (!Service<ISyncSecrets>::IsSet())
                secretsGuard.emplace(&runner);
            SyncScheduler& scheduler = AppSyncScheduler();
            const bool prompt = bool(scheduler.askPassword);
            if (!prompt)
                scheduler.askPassword = [](const SyncConfig&) { return std::optional<QString>(QString()); };
            scheduler.Reload();
            QString error;
            const bool done = scheduler.SyncNow(Now(), &error);
            if (!prompt)
                scheduler.askPassword = nullptr;
            if (!done)
                return Fail(output, error.simplified());
            const SyncRunResult& result = *scheduler.LastResult();
            output->changedData =
                result.summary.downloaded > 0 || result.summary.deleted > 0 || result.summary.conflicts > 0;
            output->Out(result.summary.Line());
            for (const QString& problem : result.summary.problems)
                output->Out(QStringLiteral("  ") + problem);
            if (!result.heldActions.isEmpty())
                output->Out(
                    QStringLiteral("  %1 个提醒带有操作（打开文件或网页、关机等），在本机确认之前不会执行。")
                        .arg(result.heldActions.size()));
            return 0;
        }};
}

// --add TEXT: quick add without a window. What the window would ask about (a moment gone by) or hand to the
// editor (a line without a day or time) is refused here with the reason, and nothing is saved.
CommandLineJob AddJob() {
    return {
        QCommandLineOption(QStringLiteral("add"),
                           QStringLiteral("用一句话添加提醒，例如 --add \"明天下午3点开会\"。"),
                           QStringLiteral("文字")),
        {},
        {},
        [](const QCommandLineParser& parser, JobOutput* output) {
            const QString line = parser.value(QStringLiteral("add"));
            const QDateTime now = Now();
            const QuickAddReading reading = ReadQuickAdd(line, now);
            switch (reading.outcome) {
            case QuickAddReading::Outcome::Refused:
                return Fail(output, QStringLiteral("没有添加：%1").arg(reading.message));
            case QuickAddReading::Outcome::NotUnderstood:
                return Fail(output,
                            QStringLiteral("没有添加：“%1”里没有看懂的日期或时间，例如“明天下午3点开会”。")
                                .arg(line.simplified()));
            case QuickAddReading::Outcome::Understood:
                break;
            }
            const QString summary = QuickAddSummary(reading.reminder, now.date());
            if (reading.reminder.moment <
                QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())))
                return Fail(output,
                            QStringLiteral("没有添加：%1 已经过去，这样系统将不能为您提醒。").arg(summary));
            QString error;
            if (SaveQuickAdd(reading.reminder, &error).isEmpty())
                return Fail(output, QStringLiteral("没有添加：%1").arg(error.simplified()));
            output->changedData = true;
            output->Out(QStringLiteral("已添加：") + summary);
            return 0;
        }};
}

// Every job the command line knows. A new job is one entry here.
QList<CommandLineJob> RegisteredJobs() {
    return {ExportIcsJob(), ImportIcsJob(), SyncJob(), AddJob()};
}

// ---- The same for every job ----

// The parser of every job's options, with --help and --version.
struct JobParser {
    QList<CommandLineJob> jobs = RegisteredJobs();
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本帮助。")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("显示版本。")};
    QCommandLineParser parser;

    JobParser() {
        parser.setApplicationDescription(
            QStringLiteral("Quillon：提醒、任务与日程。给出下面的选项时，做完这件事就退出。"));
        for (const CommandLineJob& job : jobs) {
            parser.addOption(job.option);
            parser.addOptions(job.companions);
        }
        parser.addOptions({help, version});
    }

    // Every spelling of every option, as it may begin an argument.
    QStringList Spellings() const {
        QList<QCommandLineOption> all = {help, version};
        for (const CommandLineJob& job : jobs)
            all += QList<QCommandLineOption>{job.option} + job.companions;
        QStringList spellings;
        for (const QCommandLineOption& option : all) {
            for (const QString& name : option.names())
                spellings.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        }
        return spellings;
    }

    // What the option's value is, as a user would call it: "文件名" for a file.
    QString ValueNameOf(const QString& spelling) const {
        for (const CommandLineJob& job : jobs) {
            for (const QCommandLineOption& option : QList<QCommandLineOption>{job.option} + job.companions) {
                if (option.names().contains(
                        QString(spelling).remove(QRegularExpression(QStringLiteral("^-+")))))
                    return option.valueName() == QStringLiteral("文件") ? QStringLiteral("文件名")
                                                                        : option.valueName();
            }
        }
        return QStringLiteral("值");
    }

    // The job the parsed arguments ask for; null with the message when they ask for none or for more than
    // one.
    const CommandLineJob* Chosen(QString* error) const {
        const CommandLineJob* chosen = nullptr;
        for (const CommandLineJob& job : jobs) {
            if (!parser.isSet(job.option))
                continue;
            if (chosen != nullptr) {
                *error = QStringLiteral("命令行有误：一次只能做一件事，--%1 和 --%2 不能同时用。")
                             .arg(chosen->option.names().constLast(), job.option.names().constLast());
                return nullptr;
            }
            chosen = &job;
        }
        for (const CommandLineJob& job : jobs) {
            if (&job == chosen)
                continue;
            for (const QCommandLineOption& companion : job.companions) {
                if (parser.isSet(companion)) {
                    *error = QStringLiteral("命令行有误：--%1 只能和 --%2 一起用。")
                                 .arg(companion.names().constLast(), job.option.names().constLast());
                    return nullptr;
                }
            }
        }
        if (chosen == nullptr)
            *error = QStringLiteral("命令行有误：没有要做的事。用 --help 查看用法。");
        return chosen;
    }

    // The job's arguments as the running Quillon reads them: the options given, as --name=value, each file
    // made absolute against this process's working folder.
    static QStringList Arguments(const CommandLineJob& job, const QCommandLineParser& parser) {
        QStringList arguments;
        for (const QCommandLineOption& option : QList<QCommandLineOption>{job.option} + job.companions) {
            if (!parser.isSet(option))
                continue;
            const QString name = option.names().constLast();
            if (option.valueName().isEmpty()) {
                arguments.append(QStringLiteral("--") + name);
                continue;
            }
            QString value = parser.value(option);
            if (job.fileOptions.contains(name) && value != QLatin1String("-") && !value.isEmpty())
                value = QFileInfo(value).absoluteFilePath();
            arguments.append(QStringLiteral("--%1=%2").arg(name, value));
        }
        return arguments;
    }
};

// Does the job that `arguments` (as JobParser::Arguments makes them) ask for.
int DoJob(const QStringList& arguments, JobOutput* output) {
    JobParser jobs;
    QString error;
    if (!jobs.parser.parse(QStringList{QStringLiteral("Quillon")} + arguments))
        return Fail(output, QStringLiteral("命令行有误：%1").arg(jobs.parser.errorText()));
    const CommandLineJob* job = jobs.Chosen(&error);
    if (job == nullptr)
        return Fail(output, error);
    return job->run(jobs.parser, output);
}

bool AsksForCommandLine(int argc, char* argv[]) {
    const QStringList spellings = JobParser().Spellings();
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        for (const QString& spelling : spellings) {
            if (argument == spelling || argument.startsWith(spelling + QLatin1Char('=')))
                return true;
        }
    }
    return false;
}

void Print(FILE* stream, const QByteArray& bytes) {
    if (!bytes.isEmpty())
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int Fail(const QString& line) {
    Print(stderr, (line + QLatin1Char('\n')).toUtf8());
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
    Print(stderr, QStringLiteral("请输入启动密码：").toUtf8());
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
        Print(stderr, "\n");
    }
    return read && CheckPassword(QString::fromStdString(typed), GetSetup(QStringLiteral("pw")));
}

// No Quillon runs: the job is done here, on the data opened by this process, after the password.
int DoJobHere(const QStringList& arguments) {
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
    JobOutput output;
    const int code = DoJob(arguments, &output);
    Print(stdout, output.out);
    Print(stderr, output.err);
    return code;
}
} // namespace

std::optional<int> RunCommandLine(int argc, char* argv[]) {
    if (!AsksForCommandLine(argc, argv))
        return std::nullopt;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));

    JobParser jobs;
    QCommandLineParser& parser = jobs.parser;
    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return Fail(
                QStringLiteral("命令行有误：不认识的选项“%1”。用 --help 查看用法。").arg(unknown.first()));
        // The only other complaint: an option that takes a value came last, without it.
        const QString option = parser.errorText().section(QLatin1Char('\''), 1, 1);
        return Fail(QStringLiteral("命令行有误：%1 后面要跟一个%2。用 --help 查看用法。")
                        .arg(option, jobs.ValueNameOf(option)));
    }
    if (parser.isSet(jobs.help)) {
        QString text = parser.helpText();
        text.replace(QStringLiteral("Usage:"), QStringLiteral("用法："));
        text.replace(QStringLiteral("[options]"), QStringLiteral("[选项]"));
        text.replace(QStringLiteral("Options:"), QStringLiteral("选项："));
        Print(stdout, text.toUtf8());
        return 0;
    }
    if (parser.isSet(jobs.version)) {
        Print(stdout, QStringLiteral("Quillon %1\n").arg(QStringLiteral(QUILLON_VERSION)).toUtf8());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return Fail(QStringLiteral("命令行有误：多余的参数“%1”。用 --help 查看用法。")
                        .arg(parser.positionalArguments().first()));
    QString error;
    const CommandLineJob* job = jobs.Chosen(&error);
    if (job == nullptr)
        return Fail(error);
    const QStringList arguments = JobParser::Arguments(*job, parser);

    // A running Quillon does the job itself, so its windows and today's list show the result at once.
    SingleInstance instance;
    const SingleInstance::HandOver handOver = instance.HandOverJob(arguments, [] {
        Print(stderr,
              QStringLiteral("Quillon 已在运行，正在等待它的启动密码；在它的窗口输入密码后才会执行。\n")
                  .toUtf8());
    });
    switch (handOver.state) {
    case SingleInstance::HandOverState::Answered:
        Print(stdout, handOver.reply.out);
        Print(stderr, handOver.reply.err);
        return handOver.reply.code;
    case SingleInstance::HandOverState::Failed:
        return Fail(QStringLiteral("Quillon 已在运行，但没有执行这个命令（它没有回应或已退出）。"));
    case SingleInstance::HandOverState::NoneRuns:
        break;
    }
    return DoJobHere(arguments);
}

InstanceReply RunHandedOverJob(const QStringList& arguments, const std::function<void()>& dataChanged) {
    JobOutput output;
    const int code = DoJob(arguments, &output);
    if (output.changedData) {
        QString error;
        if (!LoadTodayReminds(&error))
            output.Err(error.simplified());
        if (dataChanged)
            dataChanged();
    }
    return {code, output.out, output.err};
}
