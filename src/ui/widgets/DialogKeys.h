#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Enter, Space and Esc as every desktop dialog uses them, for the dialogs whose buttons are styled controls
// (the keyboard never presses those by itself, and a dialog without push buttons has no default button):
// - Enter on a focused button presses that button, Space on a focused styled button too (Qt's own buttons
//   take Space themselves);
// - Enter anywhere else confirms the dialog, except in a box given its own Enter action (OnEnter) and in a
//   multi-line box, which takes the Enter as a new line;
// - Esc cancels.
// It lives as the dialog's child, made once in the dialog's constructor:
//
//   auto* keys = new DialogKeys(this, [this] { cmdOK_Click(); }, [this] { reject(); });
//   keys->OnEnter(txtDayName, [this] { AddHoliday(); });
class DialogKeys final : public QObject {
    Q_OBJECT

public:
    // `confirm` may be empty: Enter then presses a focused button and does nothing elsewhere.
    DialogKeys(QWidget* dialog, std::function<void()> confirm, std::function<void()> cancel);

    // Enter in `box` (or in a control within it) runs `action` instead of confirming the dialog.
    void OnEnter(QWidget* box, std::function<void()> action);

    // Presses `button` as a click would, for Qt's push and tool buttons and for the styled command button
    // alike. False for anything else (a check box, an option button, a box), and for a disabled button.
    static bool Press(QWidget* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeyPress(QWidget* focus, int key, bool autoRepeat);
    bool KeyRelease(QWidget* focus, int key, bool autoRepeat);

    QWidget* dialog_;
    std::function<void()> confirm_;
    std::function<void()> cancel_;
    QHash<QWidget*, std::function<void()>> ownEnter_;
    // The styled button on which Space went down; it is pressed when Space comes up on it.
    QPointer<QWidget> spaceDown_;
};
