/*
 * Shows the message-box service's questions as modal Qt boxes. Show supplies the program's title
 * and hands over to ShowTitled, which turns the icon and button kinds into Qt's values, runs the
 * box and turns the pressed button back into an Answer.
 */
#include "widgets/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QMessageBox::StandardButton StandardButton(IMessageBox::Answer answer) {
    switch (answer) {
    case IMessageBox::Answer::Ok:
        return QMessageBox::Ok;
    case IMessageBox::Answer::Cancel:
        return QMessageBox::Cancel;
    case IMessageBox::Answer::Yes:
        return QMessageBox::Yes;
    case IMessageBox::Answer::No:
        return QMessageBox::No;
    }
    // Reached only by a value without a case above. With no default label, the compiler can warn
    // when an enumerator is left out.
    return QMessageBox::Ok;
}
} // namespace

IMessageBox::Answer QtMessageBox::Show(const QString& text, Buttons buttons, Icon icon) {
    return ShowTitled(QStringLiteral("Quillon"), text, buttons, icon);
}

IMessageBox::Answer QtMessageBox::ShowTitled(const QString& title, const QString& text, Buttons buttons,
                                             Icon icon) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    // Both kinds show the same buttons; a difference between them can only come from DefaultAnswer
    // below.
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
    case Buttons::YesNoCancelDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Names the button that Esc and closing the window stand for, so leaving the box without a
        // choice returns Answer::Cancel.
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // Set for every kind: left to itself, Qt makes the first accepting button the default, "是" included.
    box.setDefaultButton(StandardButton(DefaultAnswer(buttons)));
    // Ok has no case of its own: it falls to the default, as would any other result.
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}
