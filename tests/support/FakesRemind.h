#pragma once

#include "reminders/RemindUi.h"
#include "services/AppHost.h"
#include "services/Notifier.h"
#include "services/ScreenSaver.h"
#include "services/Shell.h"
#include "services/SoundService.h"

#include <QStringList>
#include <QUrl>

#include <functional>

// Fakes of the services that firing a reminder reaches. They all write into one log, so tests can check the
// order of the steps across services. None of them makes a sound or opens anything.
class FakeSoundPlayer final : public ISoundPlayer {
public:
    explicit FakeSoundPlayer(QStringList& log) : log_(log) {}
    // Called during each PlaySoundFile, so a test can look at the state of the world at that moment.
    std::function<void()> onPlay;
    void PlaySoundFile(const QString& path) override {
        log_.append(QStringLiteral("sound:") + path);
        if (onPlay)
            onPlay();
    }
    void StopSoundFile(const QString& path) override { log_.append(QStringLiteral("stop-sound:") + path); }
    void StopSound() override { log_.append(QStringLiteral("stop-sound")); }

private:
    QStringList& log_;
};

class FakeSpeaker final : public ISpeaker {
public:
    explicit FakeSpeaker(QStringList& log) : log_(log) {}
    void Beep(int frequencyHz, int durationMs) override {
        log_.append(QStringLiteral("beep:%1/%2").arg(frequencyHz).arg(durationMs));
    }

private:
    QStringList& log_;
};

class FakeShell final : public IShell {
public:
    explicit FakeShell(QStringList& log) : log_(log) {}
    QList<QUrl> opened;
    bool OpenUrl(const QUrl& url) override {
        opened.append(url);
        log_.append(QStringLiteral("open:") + url.toString(QUrl::FullyEncoded));
        return false; // as if no program were registered: firing must not care
    }

private:
    QStringList& log_;
};

class FakeScreenSaver final : public IScreenSaver {
public:
    explicit FakeScreenSaver(QStringList& log) : log_(log) {}
    bool Activate() override {
        log_.append(QStringLiteral("screensaver"));
        return false; // as if there were none: firing must not care
    }

private:
    QStringList& log_;
};

class FakeRemindUi final : public IRemindUi {
public:
    explicit FakeRemindUi(QStringList& log) : log_(log) {}
    QList<cRemindRef> shown;
    // When set, the pop-up hands this record back in place of the one it was given.
    cRemindRef replaceWith;
    void ShowRemindPopup(PopupStyle style, cRemindRef& remind) override {
        shown.append(remind);
        log_.append(QStringLiteral("popup:%1:%2").arg(static_cast<int>(style)).arg(remind->RemindID));
        if (replaceWith)
            remind = replaceWith;
    }
    void ShowPowerCountdown(qint16 mode, const QString& remindText) override {
        log_.append(QStringLiteral("countdown:%1:%2").arg(mode).arg(remindText));
    }

private:
    QStringList& log_;
};

// A host that writes quitting's steps into the same log.
class LoggingAppHost final : public IAppHost {
public:
    explicit LoggingAppHost(QStringList& log) : log_(log) {}
    // What loading the host window does besides logging, e.g. firing the start-up reminders as the real
    // host window does.
    std::function<void()> onLoadHostWindow;
    bool AskPassword() override { return true; }
    void LoadHostWindow() override {
        log_.append(QStringLiteral("LoadHostWindow"));
        if (onLoadHostWindow)
            onLoadHostWindow();
    }
    bool TrayAvailable() const override { return true; }
    void ShowMainWindow() override { log_.append(QStringLiteral("ShowMainWindow")); }
    void ShowMyAffairs(const QDate&) override {}
    void ShowScheduleGrid(const QDate&) override {}
    void RemoveTrayIcon() override { log_.append(QStringLiteral("RemoveTrayIcon")); }
    void SetTrayTip(const QString&) override { log_.append(QStringLiteral("SetTrayTip")); }
    void CloseAllWindows() override { log_.append(QStringLiteral("CloseAllWindows")); }
    void ReloadWindows() override { log_.append(QStringLiteral("ReloadWindows")); }
    void ExitProcess(int code) override {
        log_.append(QStringLiteral("ExitProcess(%1)").arg(code));
        exited_ = true;
    }
    bool ExitRequested() const override { return exited_; }

private:
    QStringList& log_;
    bool exited_ = false;
};

// Every firing fake installed together, over whatever TestServices installed.
class RemindFakes {
public:
    QStringList log;
    FakeSoundPlayer sound{log};
    FakeSpeaker speaker{log};
    FakeShell shell{log};
    FakeScreenSaver screenSaver{log};
    FakeRemindUi ui{log};
    LoggingAppHost host{log};

private:
    ServiceGuard<ISoundPlayer> soundGuard_{&sound};
    ServiceGuard<ISpeaker> speakerGuard_{&speaker};
    ServiceGuard<IShell> shellGuard_{&shell};
    ServiceGuard<IScreenSaver> screenSaverGuard_{&screenSaver};
    ServiceGuard<IRemindUi> uiGuard_{&ui};
    ServiceGuard<IAppHost> hostGuard_{&host};
};

// Records notifications instead of showing them. With `available` false it answers as a desktop without a
// notification service does: no handle.
class FakeNotifier final : public INotifier {
public:
    struct Sent {
        QString summary;
        QString body;
        bool critical = false;
        std::function<void()> onActivated;
        bool withdrawn = false;
        QList<NotificationAction> actions;
        // Runs the action of that caption, as the user choosing it on the notification; false when there
        // is none.
        bool Choose(const QString& caption) const {
            for (const NotificationAction& action : actions) {
                if (action.caption == caption) {
                    const std::function<void()> run = action.run;
                    run();
                    return true;
                }
            }
            return false;
        }
    };
    QList<Sent> sent;
    bool available = true;
    quint32 Notify(const QString& summary, const QString& body, bool critical,
                   std::function<void()> onActivated, QList<NotificationAction> actions) override {
        if (!available)
            return 0;
        sent.append(Sent{summary, body, critical, std::move(onActivated), false, std::move(actions)});
        return quint32(sent.size());
    }
    void Withdraw(quint32 handle) override {
        if (handle >= 1 && handle <= quint32(sent.size()))
            sent[handle - 1].withdrawn = true;
    }
};
