#pragma once

#include <QString>

class QLabel;
class QWidget;

// The caption as a screen reader says it: without its mnemonic marker ("&&" stays one "&") and without a
// closing colon ("密码(&P):" -> "密码(P)", "节日名称：" -> "节日名称").
QString AccessibleCaption(const QString& caption);

// A label with `buddy` as its buddy, so that its mnemonic and a screen reader reach the box; the box takes
// the caption as its accessible name.
QLabel* BuddyLabel(const QString& caption, QWidget* buddy, QWidget* parent);
