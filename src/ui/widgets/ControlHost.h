#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

// Creates the styled controls of the OrvButton library by program identifier, through the per-user
// component registry, without any header of the library: the library is loaded at run time and the
// controls are reached through Qt's properties and signals.
//
//   QString error;
//   QWidget* ok = ControlHost::CreateControl(QStringLiteral("OrvButton.xpcmdbutton"), this, &error);
//   ok->setProperty("Caption", QStringLiteral("确定"));
//   ok->setProperty("Font", font());
//   ControlHost::ConnectEvent(ok, "Click", this, [this] { accept(); });
//   // or: connect(ok, SIGNAL(Click()), this, SLOT(cmdOK_Click()));
namespace ControlHost {

inline constexpr char kCommandButton[] = "OrvButton.xpcmdbutton";
inline constexpr char kCheckBox[] = "OrvButton.xpcheckbox";
inline constexpr char kRadioButton[] = "OrvButton.xpradiobutton";

// The registry the library's DllRegisterServer writes: $XDG_CONFIG_HOME/OrvComponents/registry.ini.
QString RegistryPath();

// A new control of `progId` (matched without regard to case) as a child of `parent`, or null with the
// reason in `error` (not registered, library missing or not loadable, class not available).
QWidget* CreateControl(const QString& progId, QWidget* parent, QString* error = nullptr);

// A command button in the parent's font with its caption set; null with the reason in `error`.
QWidget* CreateCommandButton(const QString& caption, QWidget* parent, QString* error = nullptr);

// Calls `handler` whenever `control` raises the event `name` that has no arguments ("Click",
// "MouseOut"); the connection ends with `context`. False when the control has no such event.
bool ConnectEvent(QObject* control, const char* name, QObject* context, std::function<void()> handler);

// True when the library gives a factory that makes controls for each of the three controls, without making
// one; otherwise the reason in `error`.
bool CheckControls(QString* error);

// Start-up check: when the controls cannot be created, shows why (message-box service) and returns false.
bool CheckControlsAtStartup();

} // namespace ControlHost
