#pragma once

#include <QSqlError>
#include <QString>

// The contact windows' error box (error icon, OK). With a `text`:
// "错误描述: <text>\r\n\r\n错误信息: <description>"; without: "错误信息: <description>".
void ShowErrMsg(const QString& errorDescription, const QString& text = QString());
void ShowErrMsg(const QSqlError& error, const QString& text = QString());
