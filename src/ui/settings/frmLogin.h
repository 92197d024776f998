#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QLineEdit;

// The start-up password prompt. Only the right password lets start-up go on; "退出", the close box and
// Esc quit the program. There is no limit on the number of tries.
class frmLogin final : public QDialog {
    Q_OBJECT

public:
    explicit frmLogin(QWidget* parent = nullptr);
    // True once the right password was given.
    bool Passed() const { return passed_; }

public Q_SLOTS:
    void cmdOK_Click();
    // Every way out other than the right password: QuitApp.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap background_;
    QLineEdit* txtPw;
    QWidget* cmdOK;
    QWidget* cmdCancel;
    QLabel* lblVer;
    bool passed_ = false;
    bool leaving_ = false;
};
