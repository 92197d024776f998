#include "memo/frmMemo.h"

#include "memo/MemoStore.h"
#include "store/IniFile.h"
#include "widgets/WindowHelpers.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QPointer<frmMemo> gMemo;

const QString kTextKey = QStringLiteral("MyRemind");
const QString kPlaceKey = QStringLiteral("FormMyRemind");

qreal DotsPerInch(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

// A place that today's desktop can show: on some screen, and no larger than the whole desktop.
bool OnSomeScreen(const QRect& place) {
    QRect desktop;
    bool touches = false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        desktop = desktop.united(screen->geometry());
        touches = touches || screen->geometry().intersects(place);
    }
    return touches && place.width() <= desktop.width() && place.height() <= desktop.height();
}
} // namespace

frmMemo* frmMemo::ShowMemo() {
    if (!gMemo) {
        gMemo = new frmMemo;
        gMemo->Load();
    }
    gMemo->show();
    gMemo->raise();
    return gMemo;
}

frmMemo* frmMemo::Instance() {
    return gMemo;
}

frmMemo::frmMemo()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmMemo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("备忘录"));
    txtMyRemind = new QPlainTextEdit(this);
    txtMyRemind->setObjectName(QStringLiteral("txtMyRemind"));
    txtMyRemind->setAccessibleName(QStringLiteral("备忘录"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtMyRemind);
    // The fallback's 500 twips square (33 pixels at 96 dots per inch) leaves no room to read or type.
    const int em = fontMetrics().height();
    setMinimumSize(em * 10, em * 6);
}

void frmMemo::Load() {
    txtMyRemind->setPlainText(MemoTextFromStore(ReadIni(kTextKey)));

    MemoPlacement placement = ParseMemoPlacement(ReadIni(kPlaceKey));
    const qreal dpi = DotsPerInch(this);
    auto toPixels = [dpi](const MemoPlacement& p) {
        // Far beyond any desktop; keeps the numbers inside what a window geometry holds.
        constexpr qint64 kFar = 1000000;
        auto bound = [dpi, kFar](qint64 twips, qint64 lowest) {
            return int(std::clamp(TwipsToPixels(twips, dpi), lowest, kFar));
        };
        return QRect(bound(p.left, -kFar), bound(p.top, -kFar), bound(p.width, 0), bound(p.height, 0));
    };
    QRect place = toPixels(placement);
    // A memo left on a screen that has since gone would open out of sight.
    const bool first = MemoPlacementTooSmall(placement) || !OnSomeScreen(place);
    if (first)
        place = toPixels(FallbackMemoPlacement());
    // Shown first, so that the place is the frame's, as it is read back when the memo closes.
    SetTopMost(this);
    resize(place.size());
    if (first) {
        // The top right corner of the work area: the main window's toolbar buttons start on the left.
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect work = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), place.size());
        place.moveTopLeft(QPoint(work.right() + 1 - frameGeometry().width(), work.top()));
    }
    move(place.topLeft());
}

void frmMemo::Save() {
    WriteIni(kTextKey, MemoTextToStore(txtMyRemind->toPlainText()));
    const qreal dpi = DotsPerInch(this);
    // The place the window was moved to, and the size of its inside: what move() and resize() take back.
    WriteIni(kPlaceKey, FormatMemoPlacement({PixelsToTwips(pos().x(), dpi), PixelsToTwips(pos().y(), dpi),
                                             PixelsToTwips(width(), dpi), PixelsToTwips(height(), dpi)}));
}

void frmMemo::closeEvent(QCloseEvent* event) {
    Save();
    event->accept();
}
