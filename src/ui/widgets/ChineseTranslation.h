#pragma once

// Loads Qt's own Chinese texts (the buttons of message boxes and file dialogs, context menus), whatever
// language the desktop runs in: the interface is Chinese throughout. False when the translation is not
// installed; Qt's texts then stay English and nothing else changes.
bool InstallChineseTranslation();
