#pragma once

#include "services/Service.h"

#include <QString>

// Message boxes all carry the title "Quillon"; tests answer them through a fake.
class IMessageBox {
public:
    enum class Buttons { Ok, OkCancel, YesNo };
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~IMessageBox() = default;
    virtual Answer Show(const QString& text, Buttons buttons, Icon icon) = 0;
};

inline IMessageBox::Answer MsgBox(const QString& text,
                                  IMessageBox::Buttons buttons = IMessageBox::Buttons::Ok,
                                  IMessageBox::Icon icon = IMessageBox::Icon::None) {
    return Service<IMessageBox>::Get().Show(text, buttons, icon);
}
