#pragma once

// The real services of the program, installed for as long as this object lives. Only the program and its
// start-up probe include this; tests install fakes instead.
#include "app/AppHost.h"
#include "app/Clock.h"
#include "app/ProgramFolder.h"
#include "app/QtAppHost.h"
#include "app/QtFileDialog.h"
#include "app/QtMessageBox.h"
#include "app/UserSettings.h"
#include "app/platform/DesktopShell.h"
#include "app/platform/LinuxScreenSaver.h"
#include "app/platform/LinuxSpeaker.h"
#include "app/platform/PulseSoundPlayer.h"
#include "app/platform/XdgAutoStart.h"
#include "reminders/QtRemindUi.h"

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

    // Reminder firing: sound file, speaker tones, opening targets, the screen saver.
    PulseSoundPlayer soundPlayer;
    LinuxSpeaker speaker{soundPlayer};
    DesktopShell shell;
    LinuxScreenSaver screenSaver;
    ServiceGuard<ISoundPlayer> soundPlayerGuard{&soundPlayer};
    ServiceGuard<ISpeaker> speakerGuard{&speaker};
    ServiceGuard<IShell> shellGuard{&shell};
    ServiceGuard<IScreenSaver> screenSaverGuard{&screenSaver};

    // The windows that firing opens: pop-ups and the power-action countdown.
    QtRemindUi remindUi;
    ServiceGuard<IRemindUi> remindUiGuard{&remindUi};

    QtFileDialog fileDialog;
    ServiceGuard<IFileDialog> fileDialogGuard{&fileDialog};
};
