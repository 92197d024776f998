/*
 * Implements the message-box service with QMessageBox; both calls return the user's answer.
 */
#pragma once

#include "services/MessageBox.h"

class QtMessageBox final : public IMessageBox {
public:
    Answer Show(const QString& text, Buttons buttons, Icon icon) override;
    Answer ShowTitled(const QString& title, const QString& text, Buttons buttons, Icon icon) override;
};
