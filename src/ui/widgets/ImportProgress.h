#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>

class QWidget;

// The progress of an import that runs on a worker: window-modal (a reminder pop-up stays answerable),
// 0-1000, with "取消", kept open until its caller is done (no auto close or reset), shown after
// `minimumDurationMs`. Owned by `parent`, which quitting may close and delete while the worker runs: hence
// the guarded pointer.
QPointer<QProgressDialog> MakeImportProgress(QWidget* parent, const QString& title, const QString& label,
                                             int minimumDurationMs);
