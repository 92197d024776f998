/*
 * Asks for a file through Qt's static dialogs, parented to whichever window is active; a cancelled
 * dialog gives an empty string.
 */
#include "widgets/QtFileDialog.h"

#include <QApplication>
#include <QFileDialog>

QString QtFileDialog::GetOpenFileName(const QString& filter, const QString& folder) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), folder, filter);
}

QString QtFileDialog::GetSaveFileName(const QString& filter, const QString& suggested) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), suggested, filter);
}
