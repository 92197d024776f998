#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>

// One Quillon per user: the first start holds a lock file in $XDG_RUNTIME_DIR and listens on a local socket
// beside it; a later start asks the first to show its main window and then ends.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: `showRequested` then runs whenever a later start asks. False when
    // another Quillon of this user runs: it has been asked to show its main window (when it could be
    // reached).
    bool Claim(std::function<void()> showRequested);

private:
    bool AskFirstToShow();

    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::function<void()> showRequested_;
};
