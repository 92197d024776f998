#pragma once

// The real services of the program, installed for as long as this object lives. Only the program and its
// start-up probe include this; tests install fakes instead.
#include "DesktopShell.h"
#include "FreedesktopNotifier.h"
#include "LazySoundPlayer.h"
#include "LinuxScreenSaver.h"
#include "XdgAutoStart.h"
#include "app/QtAppHost.h"
#include "dav/SyncAccount.h"
#include "reminders/QtRemindUi.h"
#include "services/AppHost.h"
#include "services/Clock.h"
#include "services/ProgramFolder.h"
#include "services/UserSettings.h"
#include "widgets/QtFileDialog.h"
#include "widgets/QtMessageBox.h"

#include <QCoreApplication>

struct RealServices {
    SystemClock clock;
    XdgProgramFolder folder;
    QtUserSettings userSettings;
    QtMessageBox messageBox;
    XdgAutoStart autoStart{QCoreApplication::applicationFilePath()};
    QtAppHost host;

    ServiceGuard<IClock> clockGuard{&clock};
    ServiceGuard<IProgramFolder> folderGuard{&folder};
    ServiceGuard<IUserSettings> userSettingsGuard{&userSettings};
    ServiceGuard<IMessageBox> messageBoxGuard{&messageBox};
    ServiceGuard<IAutoStart> autoStartGuard{&autoStart};
    ServiceGuard<IAppHost> hostGuard{&host};

    // Reminder firing: sound file, speaker tones, opening targets, the screen saver. The sound stack is
    // loaded, from beside the program, by the first sound.
    LazySoundPlayer soundPlayer{QCoreApplication::applicationDirPath()};
    DesktopShell shell;
    LinuxScreenSaver screenSaver;
    ServiceGuard<ISoundPlayer> soundPlayerGuard{&soundPlayer};
    ServiceGuard<ISpeaker> speakerGuard{&soundPlayer};
    ServiceGuard<IShell> shellGuard{&shell};
    ServiceGuard<IScreenSaver> screenSaverGuard{&screenSaver};

    // The windows that firing opens: pop-ups and the power-action countdown, with a desktop notification.
    QtRemindUi remindUi;
    ServiceGuard<IRemindUi> remindUiGuard{&remindUi};
    FreedesktopNotifier notifier;
    ServiceGuard<INotifier> notifierGuard{&notifier};

    QtFileDialog fileDialog;
    ServiceGuard<IFileDialog> fileDialogGuard{&fileDialog};

    // Sync: CalDAV/CardDAV over Qt Network, the password in the desktop's Secret Service, both loaded from
    // beside the program when a sync first needs them.
    LazySyncRunner syncRunner{QCoreApplication::applicationDirPath()};
    ServiceGuard<ISyncRunner> syncRunnerGuard{&syncRunner};
    ServiceGuard<ISyncSecrets> syncSecretsGuard{&syncRunner};
};
