/*
 * Builds a progress dialog of 1000 steps and returns it through a pointer that turns null once the
 * dialog is deleted.
 */
#include "widgets/ImportProgress.h"

QPointer<QProgressDialog> MakeImportProgress(QWidget* parent, const QString& title, const QString& label,
                                             int minimumDurationMs) {
    QPointer<QProgressDialog> progress = new QProgressDialog(parent);
    progress->setObjectName(QStringLiteral("dlgImportProgress"));
    progress->setWindowTitle(title);
    progress->setLabelText(label);
    progress->setCancelButtonText(QStringLiteral("取消"));
    progress->setRange(0, 1000);
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(minimumDurationMs);
    // Reporting the minimum starts the wait before the dialog appears, so the duration is set
    // first.
    progress->setValue(0);
    return progress;
}
