/*
 * Lists sync conflicts and lets the user settle them one at a time. ShowSyncConflicts hands new
 * conflicts to a single window, whose Add appends to conflicts_ and lstConflicts in step, so one
 * row number indexes both. A row change runs ShowSelected, which reads the two versions and
 * decides which buttons apply; a button runs Settle, which resolves the current row and then takes
 * it out of both lists. The window closes itself once the last conflict is settled.
 */
#include "settings/frmSyncConflicts.h"

#include "services/MessageBox.h"
#include "sync/SyncConflicts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
// The title of an item's text: its SUMMARY or FN.
QString TitleOf(const QString& text) {
    // With MultilineOption ^ matches at each line start, so the first SUMMARY or FN line anywhere
    // in the text is taken. [^:\n]* skips parameters up to the first colon:
    // "SUMMARY;LANGUAGE=en:Lunch" gives "Lunch".
    static const QRegularExpression title(QStringLiteral("^(?:SUMMARY|FN)[^:\\n]*:(.*)$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = title.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QPlainTextEdit* Pane(const QString& name, QWidget* parent) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setObjectName(name);
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    return pane;
}
} // namespace

frmSyncConflicts::frmSyncConflicts(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSyncConflicts"));
    setWindowTitle(QStringLiteral("同步冲突"));
    setModal(false);
    lstConflicts = new QListWidget(this);
    lstConflicts->setObjectName(QStringLiteral("lstConflicts"));
    txtServer = Pane(QStringLiteral("txtServer"), this);
    txtLocal = Pane(QStringLiteral("txtLocal"), this);
    cmdKeepLocal = new QPushButton(QStringLiteral("保留本机"), this);
    cmdKeepLocal->setObjectName(QStringLiteral("cmdKeepLocal"));
    cmdKeepServer = new QPushButton(QStringLiteral("保留服务器"), this);
    cmdKeepServer->setObjectName(QStringLiteral("cmdKeepServer"));
    cmdKeepBoth = new QPushButton(QStringLiteral("两者都保留"), this);
    cmdKeepBoth->setObjectName(QStringLiteral("cmdKeepBoth"));

    auto* listLabel = new QLabel(QStringLiteral("两边都改过的项目(&L)："), this);
    // The &L, &S and &M in the labels need a buddy to send the focus to.
    listLabel->setBuddy(lstConflicts);
    auto* serverLabel = new QLabel(QStringLiteral("服务器上的版本(&S)："), this);
    serverLabel->setBuddy(txtServer);
    auto* localLabel = new QLabel(QStringLiteral("本机的版本(&M)："), this);
    localLabel->setBuddy(txtLocal);
    auto* server = new QVBoxLayout;
    server->addWidget(serverLabel);
    server->addWidget(txtServer);
    auto* local = new QVBoxLayout;
    local->addWidget(localLabel);
    local->addWidget(txtLocal);
    auto* sides = new QHBoxLayout;
    sides->addLayout(server);
    sides->addLayout(local);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdKeepLocal);
    buttons->addWidget(cmdKeepServer);
    buttons->addWidget(cmdKeepBoth);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(lstConflicts);
    layout->addLayout(sides, 1);
    layout->addLayout(buttons);
    resize(720, 460);

    // Connected before Add can run, so the first setCurrentRow(0) already fills the panes and sets
    // the buttons.
    connect(lstConflicts, &QListWidget::currentRowChanged, this, [this] { ShowSelected(); });
    connect(cmdKeepLocal, &QPushButton::clicked, this, [this] { Settle(int(ConflictChoice::KeepLocal)); });
    connect(cmdKeepServer, &QPushButton::clicked, this, [this] { Settle(int(ConflictChoice::KeepServer)); });
    connect(cmdKeepBoth, &QPushButton::clicked, this, [this] { Settle(int(ConflictChoice::KeepBoth)); });
}

void frmSyncConflicts::Add(const QList<SyncConflict>& conflicts) {
    for (const SyncConflict& conflict : conflicts) {
        QString error;
        const std::optional<ConflictVersions> versions = ReadConflictVersions(conflict, &error);
        // A conflict that cannot be read still gets a row, titled with the error, so rows and
        // conflicts_ stay aligned.
        QString title = versions ? TitleOf(versions->server) : error;
        if (conflict.deletion)
            title += conflict.deletedHere
                         ? QStringLiteral("（本机删除了它，另一台设备修改了它：已保留修改）")
                         : QStringLiteral("（另一台设备删除了它，本机修改了它：已保留修改）");
        conflicts_.append(conflict);
        lstConflicts->addItem(title);
    }
    // Selects the first row when none is current; conflicts added to an open window leave the
    // user's place alone.
    if (lstConflicts->currentRow() < 0 && lstConflicts->count() > 0)
        lstConflicts->setCurrentRow(0);
}

void frmSyncConflicts::ShowSelected() {
    const int row = lstConflicts->currentRow();
    const bool any = row >= 0 && row < conflicts_.size();
    // Without a copyUid there is no choice between two versions, so just cmdKeepBoth stays
    // enabled.
    const bool copy = any && !conflicts_.at(row).copyUid.isEmpty();
    cmdKeepLocal->setEnabled(copy);
    cmdKeepServer->setEnabled(copy);
    cmdKeepBoth->setEnabled(any);
    if (!any) {
        txtServer->clear();
        txtLocal->clear();
        return;
    }
    QString error;
    // Read again on each selection, not kept from Add. On failure the error fills the server pane
    // and the local pane is emptied.
    const std::optional<ConflictVersions> versions = ReadConflictVersions(conflicts_.at(row), &error);
    txtServer->setPlainText(versions ? versions->server : error);
    txtLocal->setPlainText(versions ? versions->local : QString());
}

// A failed resolve shows the error and keeps the row, so the user can try again.
void frmSyncConflicts::Settle(int choice) {
    const int row = lstConflicts->currentRow();
    if (row < 0 || row >= conflicts_.size())
        return;
    QString error;
    if (!ResolveConflict(conflicts_.at(row), ConflictChoice(choice), &error)) {
        MsgBox(QStringLiteral("没能处理这个冲突：%1").arg(error), IMessageBox::Buttons::Ok,
               IMessageBox::Icon::Warning);
        return;
    }
    // takeItem can change the current row while the two lists are briefly out of step, so
    // ShowSelected checks its bounds and is called once more at the end. That last call is needed:
    // after settling row 0 of 3, the former row 1 sits at row 0 and must be shown.
    conflicts_.removeAt(row);
    delete lstConflicts->takeItem(row);
    if (conflicts_.isEmpty())
        close();
    else
        ShowSelected();
}

frmSyncConflicts* ShowSyncConflicts(const QList<SyncConflict>& conflicts) {
    // The QPointer turns null when the closed window is deleted, which makes the next call build a
    // new one.
    static QPointer<frmSyncConflicts> window;
    if (!window) {
        window = new frmSyncConflicts;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->Add(conflicts);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
