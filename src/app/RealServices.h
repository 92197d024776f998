#pragma once

// The real services of the program, installed for as long as this object lives. Only the program and its
// start-up probe include this; tests install fakes instead.
#include "app/AppHost.h"
#include "app/Clock.h"
#include "app/ProgramFolder.h"
#include "app/QtAppHost.h"
#include "app/QtMessageBox.h"
#include "app/UserSettings.h"
#include "app/platform/XdgAutoStart.h"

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
};
