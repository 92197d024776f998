#pragma once

#include <QByteArray>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;
class InstanceConnection;

// What a job handed over from a later start printed, and how it ended.
struct InstanceReply {
    int code = 0;
    QByteArray out; // for the later start's standard output
    QByteArray err; // for its standard error
};

// One Quillon per user: the first start holds a lock file in $XDG_RUNTIME_DIR and listens on a Unix-domain
// socket beside it (plain sockets with a QSocketNotifier: Qt Network and what it loads stay out of the
// start); a later start asks the first to show its main window and then ends, or hands it a job (the
// arguments of a command line) and prints the answer. The first holds such a request until its start-up has
// passed the password prompt and loaded the data (Ready): a main window built behind the prompt would show
// the data to whoever started the program, and at quitting write its empty to-do list over the note file; a
// job would read or change the data before the password was given.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    using JobHandler = std::function<InstanceReply(const QStringList& arguments)>;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: `showRequested` then runs whenever a later start asks, and
    // `runJob` for each job handed over, from the moment Ready is called. False when another Quillon of this
    // user runs: it has been asked to show its main window (when it could be reached).
    bool Claim(std::function<void()> showRequested, JobHandler runJob = {});

    // Start-up has passed: requests held until now are served once, and later ones at once. A process that
    // quits before it never serves what it held; a later start waiting for a held job is told it ended.
    void Ready();
    // A later start asked, and the request waits for Ready.
    bool RequestHeld() const { return held_ || !heldJobs_.isEmpty(); }

    enum class HandOverState {
        NoneRuns, // no Quillon of this user runs: the caller does the job itself
        Answered, // the running one did it: `reply` says what came of it
        Failed,   // one runs but could not be reached, or ended before it answered
    };
    struct HandOver {
        HandOverState state = HandOverState::NoneRuns;
        InstanceReply reply;
    };
    // From a process that did not claim: hands the job to the running Quillon and waits for its answer, as
    // long as that takes (it may wait for its password first: `held` runs once when it says so).
    HandOver HandOverJob(const QStringList& arguments, const std::function<void()>& held = {});

private:
    void Accept();
    void Serve(InstanceConnection* connection);
    void ShowRequested();
    void RunJob(const QPointer<InstanceConnection>& connection, const QStringList& arguments);
    void StopListening();

    bool AskFirstToShow();
    // A lock held by a live process: someone runs, though it may not listen yet.
    bool SomeoneHoldsTheLock() const;

    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    int listenFd_ = -1;
    std::unique_ptr<QSocketNotifier> listenNotifier_;
    std::function<void()> showRequested_;
    JobHandler runJob_;
    bool ready_ = false;
    bool held_ = false;
    QList<std::pair<QPointer<InstanceConnection>, QStringList>> heldJobs_;
};
