/*
 * Turns a typed line into a stored reminder in two steps, with understood_ as the state between
 * them. While it is empty, Enter goes through the event filter to Read, which fills it and shows
 * the preview; while it is filled, Enter goes to Save. Editing the line or pressing Esc empties it
 * again, so what is saved always matches the line on show. A line that is not understood goes to
 * the editor instead, and both ways of storing end in Saved.
 */
#include "reminders/QuickAddBox.h"

#include "reminders/TodayReminds.h"
#include "reminders/frmAdd.h"
#include "services/Clock.h"
#include "services/MessageBox.h"
#include "widgets/DesktopIcon.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QuickAddBox::QuickAddBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fraQuickAdd"));
    lblQuickAdd = new QLabel(QStringLiteral("快速添加"), this);
    lblQuickAdd->setObjectName(QStringLiteral("lblQuickAdd"));
    txtQuickAdd = new QLineEdit(this);
    txtQuickAdd->setObjectName(QStringLiteral("txtQuickAdd"));
    txtQuickAdd->setAccessibleName(QStringLiteral("快速添加"));
    txtQuickAdd->setPlaceholderText(QStringLiteral("明天下午3点开会"));
    AddClearButton(txtQuickAdd);
    lblQuickAdd->setBuddy(txtQuickAdd);
    lblQuickAddPreview = new QLabel(this);
    lblQuickAddPreview->setObjectName(QStringLiteral("lblQuickAddPreview"));
    lblQuickAddPreview->setWordWrap(true);
    // The preview repeats the user's own words; as plain text, typed angle brackets show as they
    // are instead of being taken for rich text.
    lblQuickAddPreview->setTextFormat(Qt::PlainText);
    lblQuickAddPreview->hide();
    lblQuickAddHint = new QLabel(QStringLiteral("按 Enter 保存，按 Esc 继续修改"), this);
    lblQuickAddHint->setObjectName(QStringLiteral("lblQuickAddHint"));
    lblQuickAddHint->setWordWrap(true);
    lblQuickAddHint->setForegroundRole(QPalette::PlaceholderText);
    lblQuickAddHint->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(lblQuickAdd);
    layout->addWidget(txtQuickAdd);
    layout->addWidget(lblQuickAddPreview);
    layout->addWidget(lblQuickAddHint);

    txtQuickAdd->installEventFilter(this);
    // What was understood is of the line as it was: a change to it asks for a new reading.
    connect(txtQuickAdd, &QLineEdit::textEdited, this, [this] {
        understood_.reset();
        lblQuickAddPreview->hide();
        lblQuickAddHint->hide();
    });
}

bool QuickAddBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != txtQuickAdd || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (understood_)
            Save();
        else
            Read();
        // Consumed here, so Enter does not also press a default button of the surrounding dialog.
        return true;
    case Qt::Key_Escape:
        if (!understood_)
            return false; // a window of its own closes
        BackToEditing();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void QuickAddBox::Read() {
    const QString line = txtQuickAdd->text();
    const QuickAddReading reading = ReadQuickAdd(line, Now());
    switch (reading.outcome) {
    case QuickAddReading::Outcome::Refused:
        MsgBox(reading.message);
        txtQuickAdd->setFocus();
        return;
    case QuickAddReading::Outcome::NotUnderstood:
        OpenEditor(line.trimmed());
        return;
    case QuickAddReading::Outcome::Understood:
        // Save stores this reading and does not read the line again: "明天" read at 23:59 keeps the
        // day shown even if the second Enter comes after midnight.
        understood_ = reading.reminder;
        lblQuickAddPreview->setText(QuickAddSummary(reading.reminder, Now().date()));
        lblQuickAddPreview->show();
        lblQuickAddHint->show();
        return;
    }
}

void QuickAddBox::Save() {
    // Needs a filled understood_, which eventFilter checks. It is a copy because understood_ is
    // emptied below, before the summary is built.
    const QuickAdd reminder = *understood_;
    const QDateTime now = Now();
    // The editor's question, for the same reason: a moment gone by never fires.
    if (reminder.moment < QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())) &&
        !ConfirmPastStart()) {
        BackToEditing();
        return;
    }
    QString error;
    if (SaveQuickAdd(reminder, &error).isEmpty()) {
        // The reading and the preview stay, so another Enter tries the save again.
        MsgBox(QStringLiteral("没有保存这个提醒：%1").arg(error));
        return;
    }
    // The reminder is already stored by now, so a failed reload is only reported; returning here
    // would let the next Enter store it twice.
    if (QString listError; !LoadTodayReminds(&listError))
        MsgBox(listError);
    understood_.reset();
    // Clearing from code does not emit textEdited, so the preview label stays visible for the
    // confirmation until the user types again.
    txtQuickAdd->clear();
    lblQuickAddPreview->setText(QStringLiteral("已添加：") + QuickAddSummary(reminder, now.date()));
    lblQuickAddHint->hide();
    Q_EMIT Saved();
}

void QuickAddBox::BackToEditing() {
    understood_.reset();
    lblQuickAddPreview->hide();
    lblQuickAddHint->hide();
    txtQuickAdd->setFocus();
}

void QuickAddBox::OpenEditor(const QString& text) {
    frmAdd editor(window());
    if (!editor.ShowWithText(text))
        return; // cancelled: the line stays for another try
    txtQuickAdd->clear();
    Q_EMIT Saved();
}
