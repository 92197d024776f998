#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

// A styled command button by program identifier with its caption, calling `onClick` when clicked; a plain
// push button when the control library cannot be loaded, so that no dialog is left without a way out.
QWidget* MakeStyledButton(const QString& caption, const QString& name, QWidget* parent,
                          std::function<void()> onClick);
