#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>

// One Quillon per user: the first start holds a lock file in $XDG_RUNTIME_DIR and listens on a local socket
// beside it; a later start asks the first to show its main window and then ends. The first holds such a
// request until its start-up has passed the password prompt and loaded the data (Ready): a main window built
// behind the prompt would show the data to whoever started the program, and at quitting write its empty
// to-do list over the note file.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: `showRequested` then runs whenever a later start asks, from the
    // moment Ready is called. False when another Quillon of this user runs: it has been asked to show its
    // main window (when it could be reached).
    bool Claim(std::function<void()> showRequested);

    // Start-up has passed: a request held until now is served once, and later ones at once. A process that
    // quits before it never serves what it held.
    void Ready();
    // A later start asked, and the request waits for Ready.
    bool RequestHeld() const { return held_; }

private:
    void ShowRequested();

    bool AskFirstToShow();

    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::function<void()> showRequested_;
    bool ready_ = false;
    bool held_ = false;
};
