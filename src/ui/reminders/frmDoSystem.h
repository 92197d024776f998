#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The countdown before shutting the computer down (mode 1) or restarting it (mode 2). Every firing makes a
// new window; each counts down on its own. Any other mode shows the message without an action.
// With "CloseAuto" 1 the user chose to confirm by hand: the window then waits for "立即执行".
class frmDoSystem final : public QWidget {
    Q_OBJECT

public:
    explicit frmDoSystem(QWidget* parent = nullptr);
    // Stores the mode, builds the message and shows the window, not modal; the countdown starts.
    void ShowMe(qint16 mode);
    void CloseMe();

    qint16 Mode() const { return mode_; }
    int FlashCount() const { return flashes_; }
    // The message for a mode; `manual` when the user confirms by hand.
    static QString Message(qint16 mode, bool manual);

    // Saves the to-do list, stops the countdown and asks the system; the window stays open.
    void DoNow();

private:
    QLabel* lblThis;
    QWidget* cmdDo;
    QWidget* cmdCancel;
    QTimer* timeForm;
    QTimer* timThis;
    qint16 mode_ = 0;
    int flashes_ = 0;
};
