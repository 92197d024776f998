/*
 * Shows contact errors in a message box; the QSqlError form picks a description and hands it to
 * the text form.
 */
#include "contacts/ShowErrMsg.h"

#include "services/MessageBox.h"

void ShowErrMsg(const QString& errorDescription, const QString& text) {
    QString message;
    if (!text.isEmpty())
        message = QStringLiteral("错误描述: ") + text + QStringLiteral("\r\n\r\n");
    message += QStringLiteral("错误信息: ") + errorDescription;
    MsgBox(message, IMessageBox::Buttons::Ok, IMessageBox::Icon::Critical);
}

void ShowErrMsg(const QSqlError& error, const QString& text) {
    // Without a database text, text() supplies what the driver reported.
    ShowErrMsg(error.databaseText().isEmpty() ? error.text() : error.databaseText(), text);
}
