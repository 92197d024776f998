#pragma once

#include "calendar/QuickAdd.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// The quick-add box: one line of plain Chinese, read at Enter and shown as understood ("明天 15:00 开会 ·
// 执行一次"); a second Enter saves it, Esc goes back to editing the line. A line that names no day or time
// opens the reminder editor with the line as its text; one that cannot be (2月30日) gets a message.
class QuickAddBox final : public QWidget {
    Q_OBJECT

public:
    explicit QuickAddBox(QWidget* parent = nullptr);

    QLineEdit* Line() const { return txtQuickAdd; }
    // Whether the line has been read and waits for Enter to be saved.
    bool Previewing() const { return understood_.has_value(); }

Q_SIGNALS:
    // A reminder was stored (here or in the editor) and today's list reloaded.
    void Saved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Read();
    void Save();
    void BackToEditing();
    void OpenEditor(const QString& text);

    QLabel* lblQuickAdd;
    QLineEdit* txtQuickAdd;
    QLabel* lblQuickAddPreview;
    QLabel* lblQuickAddHint;
    std::optional<QuickAdd> understood_;
};
