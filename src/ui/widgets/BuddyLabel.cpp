/*
 * Ties a caption to its input box, through the buddy link and through an accessible name made from
 * the cleaned caption.
 */
#include "widgets/BuddyLabel.h"

#include <QLabel>

QString AccessibleCaption(const QString& caption) {
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            // A lone & is dropped; of a pair the second is kept, so "A&&B" gives "A&B".
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                spoken += caption.at(++i);
            continue;
        }
        spoken += caption.at(i);
    }
    while (spoken.endsWith(QLatin1Char(':')) || spoken.endsWith(QChar(0xff1a)))
        spoken.chop(1);
    return spoken;
}

QLabel* BuddyLabel(const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(AccessibleCaption(caption));
    return label;
}
