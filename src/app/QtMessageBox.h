/*
 * Implements the program's IMessageBox interface with one Show that returns an Answer.
 */
#pragma once

#include "app/MessageBox.h"

class QtMessageBox final : public IMessageBox {
public:
    Answer Show(const QString& text, Buttons buttons, Icon icon) override;
};
