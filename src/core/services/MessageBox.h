#pragma once

#include "services/Service.h"

#include <QString>

// Message boxes all carry the title "Quillon"; tests answer them through a fake.
class IMessageBox {
public:
    // YesNoDefaultNo: Yes and No with No as the default answer to Enter, for questions whose Yes is risky.
    // YesNoCancelDefaultNo likewise with Cancel beside them.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoDefaultNo, YesNoCancel, YesNoCancelDefaultNo };
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~IMessageBox() = default;
    virtual Answer Show(const QString& text, Buttons buttons, Icon icon) = 0;
    // The same under a title of its own instead of the program's; by default the title is not shown.
    virtual Answer ShowTitled(const QString& title, const QString& text, Buttons buttons, Icon icon) {
        Q_UNUSED(title);
        return Show(text, buttons, icon);
    }
};

inline IMessageBox::Answer MsgBox(const QString& text,
                                  IMessageBox::Buttons buttons = IMessageBox::Buttons::Ok,
                                  IMessageBox::Icon icon = IMessageBox::Icon::None) {
    return Service<IMessageBox>::Get().Show(text, buttons, icon);
}
