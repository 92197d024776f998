#pragma once

#include "services/Service.h"

#include <QString>

// Message boxes all carry the title "Quillon"; tests answer them through a fake.
class IMessageBox {
public:
    // The buttons, and with them the default button, the answer Enter gives (DefaultAnswer). A question
    // defaults to the answer that changes or deletes less: YesNoDefaultNo and YesNoCancelDefaultNo where
    // "是" is the larger step, YesNo and YesNoCancel only where it is the smaller one.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoDefaultNo, YesNoCancel, YesNoCancelDefaultNo };
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Answer { Ok, Cancel, Yes, No };

    // The answer of the default button of `buttons`; the real box and the tests' fake both read it here.
    static constexpr Answer DefaultAnswer(Buttons buttons) {
        switch (buttons) {
        case Buttons::Ok:
        case Buttons::OkCancel:
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return Answer::Yes;
        case Buttons::YesNoDefaultNo:
        case Buttons::YesNoCancelDefaultNo:
            return Answer::No;
        }
        return Answer::Ok;
    }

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
