#pragma once

#include "services/AppHost.h"
#include "services/AutoStart.h"
#include "services/Clock.h"
#include "services/MessageBox.h"
#include "services/ProgramFolder.h"
#include "services/UserSettings.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class FakeClock final : public IClock {
public:
    QDateTime now = QDateTime(QDate(2009, 3, 15), QTime(14, 30, 0));
    QDateTime Now() const override { return now; }
};

// Records every message shown (with its title, buttons, default button and icon) and answers with the
// preset answers, then with `defaultAnswer`.
class FakeMessageBox final : public IMessageBox {
public:
    QStringList shown;
    QStringList titles;
    QList<Buttons> buttons;
    // The answer of each message's default button: what Enter would have answered.
    QList<Answer> defaults;
    QList<Icon> icons;
    QList<Answer> answers;
    Answer defaultAnswer = Answer::Ok;
    // Called during each message, so a test can look at the window state (the focus) when it appeared.
    std::function<void()> onShow;
    Answer Show(const QString& text, Buttons buttonsShown, Icon icon) override {
        return ShowTitled(QStringLiteral("Quillon"), text, buttonsShown, icon);
    }
    Answer ShowTitled(const QString& title, const QString& text, Buttons buttonsShown, Icon icon) override {
        shown.append(text);
        titles.append(title);
        buttons.append(buttonsShown);
        defaults.append(DefaultAnswer(buttonsShown));
        icons.append(icon);
        if (onShow)
            onShow();
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
};

class FakeUserSettings final : public IUserSettings {
public:
    QHash<QString, QString> values;
    QString Value(const QString& key, const QString& defaultValue) const override {
        return values.value(key, defaultValue);
    }
    bool SetValue(const QString& key, const QString& value) override {
        values.insert(key, value);
        return true;
    }
};

class FakeAutoStart final : public IAutoStart {
public:
    bool on = false;
    QString failWith; // when set, Set fails with this description
    bool IsOn() const override { return on; }
    bool Set(bool value, QString* error) override {
        if (!failWith.isEmpty()) {
            *error = failWith;
            return false;
        }
        on = value;
        return true;
    }
};

// A program folder in a fresh temporary directory.
class TempProgramFolder final : public IProgramFolder {
public:
    QTemporaryDir dir;
    QString Path() const override { return dir.path() + QStringLiteral("/Quillon"); }
};

// Writes every call into `calls`, so tests can check the order of start-up and quitting.
class FakeAppHost final : public IAppHost {
public:
    QStringList calls;
    bool passwordPassed = true;
    bool trayAvailable = true;
    bool AskPassword() override {
        calls.append(QStringLiteral("AskPassword"));
        return passwordPassed;
    }
    void LoadHostWindow() override { calls.append(QStringLiteral("LoadHostWindow")); }
    bool TrayAvailable() const override { return trayAvailable; }
    void ShowMainWindow() override { calls.append(QStringLiteral("ShowMainWindow")); }
    void ShowMyAffairs(const QDate&) override { calls.append(QStringLiteral("ShowMyAffairs")); }
    void ShowScheduleGrid(const QDate&) override { calls.append(QStringLiteral("ShowScheduleGrid")); }
    void RemoveTrayIcon() override { calls.append(QStringLiteral("RemoveTrayIcon")); }
    void SetTrayTip(const QString& tip) override {
        calls.append(QStringLiteral("SetTrayTip"));
        trayTip = tip;
    }
    QString trayTip;
    void CloseAllWindows() override { calls.append(QStringLiteral("CloseAllWindows")); }
    void ReloadWindows() override { calls.append(QStringLiteral("ReloadWindows")); }
    void ExitProcess(int code) override {
        calls.append(QStringLiteral("ExitProcess(%1)").arg(code));
        exitRequested = true;
    }
    bool ExitRequested() const override { return exitRequested; }
    bool exitRequested = false;
};

// The fakes of the foundation installed together, with an open database in a temporary program folder.
class TestServices {
public:
    FakeClock clock;
    FakeMessageBox messageBox;
    FakeUserSettings userSettings;
    FakeAutoStart autoStart;
    FakeAppHost host;
    TempProgramFolder folder;

    TestServices();
    ~TestServices();
    // Opens a fresh database in the temporary folder; fails the test when it cannot.
    bool OpenDatabase();

private:
    ServiceGuard<IClock> clockGuard_{&clock};
    ServiceGuard<IMessageBox> messageBoxGuard_{&messageBox};
    ServiceGuard<IUserSettings> userSettingsGuard_{&userSettings};
    ServiceGuard<IAutoStart> autoStartGuard_{&autoStart};
    ServiceGuard<IAppHost> hostGuard_{&host};
    ServiceGuard<IProgramFolder> folderGuard_{&folder};
};
