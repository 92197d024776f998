/*
 * Builds the common frame of the editors. The constructor sets name, title and modality, and a
 * derived editor then calls MakeOkCancel for its two buttons and its keys. Showing or activating
 * the editor clears the main window's help text.
 */
#include "widgets/EditorDialog.h"

#include "widgets/ChildWindow.h"
#include "widgets/DialogKeys.h"
#include "widgets/StyledButton.h"

#include <QEvent>

EditorDialog::EditorDialog(QWidget* parent, const QString& name, const QString& title)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(name);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
}

void EditorDialog::MakeOkCancel(std::function<void()> confirm) {
    // `confirm` is copied here because DialogKeys below takes it by move; moved already, it would
    // leave Enter with nothing to run.
    cmdOK = MakeStyledButton(QStringLiteral("确定"), QStringLiteral("cmdOK"), this, confirm);
    cmdCancel =
        MakeStyledButton(QStringLiteral("取消"), QStringLiteral("cmdCancel"), this, [this] { reject(); });
    new DialogKeys(this, std::move(confirm), [this] { reject(); });
}

void EditorDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        MainFrame().SetHelpText(QString());
    QDialog::changeEvent(event);
}

void EditorDialog::showEvent(QShowEvent* event) {
    MainFrame().SetHelpText(QString());
    QDialog::showEvent(event);
}
