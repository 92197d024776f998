#pragma once

#include <QString>

#include <functional>

class QWidget;

// A styled command button of the OrvButton library with its caption and object name, calling `onClick`
// when clicked; it takes the keyboard focus and carries its caption (without "&") as its accessible name.
// The program does not start without the library (ControlHost::CheckControlsAtStartup), so the button is
// always made; a failure here ends the program with the reason.
QWidget* MakeStyledButton(const QString& caption, const QString& name, QWidget* parent,
                          std::function<void()> onClick);
