#pragma once

#include "reminders/cRemind.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

// The longest snooze a pop-up takes: a day.
inline constexpr int kMaxSnoozeMinutes = 1440;
// The snooze the minutes box offers first, and the one "稍后提醒" on the notification takes.
inline constexpr int kDefaultSnoozeMinutes = 10;

// What the three reminder pop-ups share: the record they show, the 500 ms flash, the answer ("知道了" or a
// snooze of some minutes) that changes only the record in memory, and showing without taking the focus.
class RemindPopup : public QDialog {
    Q_OBJECT

public:
    // Keeps the record, fills the time label and the text, and shows the window without waiting.
    void ShowMe(cRemindRef remind);
    void CloseMe();

    cRemindRef Remind() const { return remind_; }
    int FlashCount() const { return flashes_; }

protected:
    RemindPopup(const QString& timePrefix, const QString& snoozeCaption);
    // Builds the controls on `this`; each style places them its own way.
    void BuildAnswerControls(QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Called once when first shown, after the topmost step.
    virtual void OnLoad() {}

    QLabel* lblTime = nullptr;
    QComboBox* cboMinutes = nullptr;
    QRadioButton* optSnooze = nullptr;
    QRadioButton* optKnow = nullptr;
    QPushButton* cmdOK = nullptr;
    QTimer* timFlash = nullptr;

    // Sets the reminder's text in the style's text control.
    virtual void SetText(const QString& text) = 0;

private:
    void Answer();
    // Acknowledges, or with minutes above 0 snoozes for them; then closes the window.
    void Reply(bool acknowledge, int snoozeMinutes);
    // The desktop notification beside the window, unless the user turned them off ("IsNotify" "0").
    void Notify();

    cRemindRef remind_;
    QString timePrefix_;
    int flashes_ = 0;
    bool loaded_ = false;
    bool closeAllowed_ = false;
    quint32 notification_ = 0; // 0: none sent
};

// The plain pop-up: white, the text in a light yellow box.
class frmRemindShow final : public RemindPopup {
    Q_OBJECT
public:
    frmRemindShow();

protected:
    void SetText(const QString& text) override;

private:
    class QPlainTextEdit* txtRemind;
};

// The picture pop-up: the same over a decorative picture.
class frmRemindShowPic final : public RemindPopup {
    Q_OBJECT
public:
    frmRemindShowPic();

protected:
    void SetText(const QString& text) override;

private:
    class QPlainTextEdit* txtRemind;
};

// The drawn pop-up: no frame, cut to the outline of its picture, moved by dragging its background.
class frmRemindShowDraw final : public RemindPopup {
    Q_OBJECT
public:
    // `picture` is one byte per pixel, value 0 outside the outline; a null picture shows the window unshaped.
    explicit frmRemindShowDraw(const QImage& picture);

protected:
    void SetText(const QString& text) override;
    void OnLoad() override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QLabel* lblRemind;
};

// The pictures that come with the program.
QImage PopupBackgroundPicture();
QImage PopupDrawnPicture();
