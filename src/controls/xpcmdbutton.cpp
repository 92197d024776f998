/*
 * Implements the push button as a small state machine over sprite cells. State and enabledness
 * choose a resting cell, mouse handlers switch temporarily to the hover or pressed cell, and
 * release or pointer exit goes back through ShowRestingLook. Showing a cell leads to a repaint,
 * where paintEvent stretches the cell to the widget's size while keeping its corners unscaled.
 */
#include "xpcmdbutton.h"

#include "OrvSprites.h"

#include <QLabel>
#include <QPainter>

namespace {
const QString kState = QStringLiteral("State");
const QString kEnabled = QStringLiteral("Enabled");
const QString kCaption = QStringLiteral("Caption");
const QString kFont = QStringLiteral("Font");

// Copies a piece of the sprite, stretched to `size` when it differs.
QImage Piece(const QImage& sprite, const QRect& source, const QSize& size) {
    const QImage piece = sprite.copy(source);
    return piece.size() == size ? piece : piece.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

xpcmdbutton::xpcmdbutton(QWidget* parent) : OrvControl(parent) {
    UpdateCaptionColor();
    LayOut(); // shows the resting look, cell 0
}

void xpcmdbutton::SetState(State_b state) {
    state_ = state;
    ShowRestingLook();
    NotifyChanged(kState);
}

// Each property has two fallbacks: the default passed to the bag, and value_or for a stored value
// that cannot be converted. The defaults correspond to those in WriteProperties, so change them in
// both places.
void xpcmdbutton::ReadProperties(const PropertyBag& bag) {
    SetState(static_cast<State_b>(OrvValue::ToInt32(bag.ReadProperty(kState, 0)).value_or(Normal_)));
    SetEnabled(OrvValue::ToBool(bag.ReadProperty(kEnabled, true)).value_or(true));
    SetCaption(OrvValue::ToText(bag.ReadProperty(kCaption, objectName())).value_or(objectName()));
    SetFont(OrvValue::ToFont(bag.ReadProperty(kFont, AmbientFont())).value_or(AmbientFont()));
}

void xpcmdbutton::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(kState, static_cast<qint32>(state_), 0);
    bag.WriteProperty(kEnabled, Enabled(), true);
    bag.WriteProperty(kCaption, Caption(), objectName());
    bag.WriteProperty(kFont, Font(), AmbientFont());
}

void xpcmdbutton::PerformClick() {
    Q_EMIT Click();
}

QSize xpcmdbutton::sizeHint() const {
    const QSize text = CaptionLabel()->sizeHint();
    // Leaves 8 pixels beside and 4 above and below the caption, but never goes under 75 by 23: a
    // caption 80 wide asks for 96, one 40 wide for 75.
    return {qMax(75, text.width() + 16), qMax(23, text.height() + 8)};
}

void xpcmdbutton::CellShown(int) {
    update();
}

// A state other than Default_ or Normal_ keeps the previous resting cell. Being disabled only
// overrides what is shown, so restingCell_ survives and returns once the button is enabled.
// isEnabled() is also false when a parent widget is disabled.
void xpcmdbutton::ShowRestingLook() {
    if (state_ == Default_)
        restingCell_ = CellDefault;
    else if (state_ == Normal_)
        restingCell_ = CellResting;
    ShowCell(isEnabled() ? restingCell_ : CellDisabled);
}

void xpcmdbutton::LayOut() {
    ShowRestingLook();
    QLabel* label = CaptionLabel();
    // The label must take its new size before the move, which centres by that size. A caption 100
    // wide on a button 86 wide lands at x = -7.
    label->adjustSize();
    // Centred even when the caption is wider than the button: it then overflows on both sides.
    label->move((width() - label->width()) / 2, (height() - label->height()) / 2);
}

void xpcmdbutton::HandleMouseMove(short button, short shift, QPointF reported) {
    RaiseMouseMove(button, shift, reported);
    // Moving with button 1 held keeps the pressed look; any other value shows hover.
    ShowCell(button == 1 ? CellPressed : CellHover);
}

void xpcmdbutton::HandleMouseDown(short button, short shift, QPointF reported) {
    RaiseMouseDown(button, shift, reported);
    ShowCell(CellPressed);
}

void xpcmdbutton::HandleMouseUp(short button, short shift, QPointF reported) {
    RaiseMouseUp(button, shift, reported);
    // Release goes to the resting look even with the pointer still inside; the next move brings
    // hover back.
    ShowRestingLook();
}

void xpcmdbutton::HandlePointerOutside() {
    StopWatch();
    RaiseMouseOut();
    ShowRestingLook();
}

void xpcmdbutton::showEvent(QShowEvent* event) {
    ShowRestingLook();
    OrvControl::showEvent(event);
}

// Paints in nine pieces: edges stretch along one direction, the centre along both, and corners not
// at all. At 86 by 26 the 12 by 15 centre is scaled to 80 by 20.
void xpcmdbutton::paintEvent(QPaintEvent*) {
    using namespace OrvSprites;
    const int w = width();
    const int h = height();
    const int b = kCmdBorder;
    const int cell = ShownCell();
    if (cell < 0 || cell >= kCmdCellCount || w <= 0 || h <= 0)
        return;
    const QImage& sprite = CmdButton();
    const int x0 = cell * kCmdCellWidth;
    const int right = kCmdCellWidth - b;   // 15
    const int bottom = kCmdCellHeight - b; // 18
    const int midW = kCmdCellWidth - 2 * b;
    const int midH = kCmdCellHeight - 2 * b;
    auto src = [x0](int x, int y, int sw, int sh) { return QRect(x0 + x, y, sw, sh); };

    QPainter p(this);
    // At a width of 6 or less nothing remains between the corners, and the stretched size would be
    // zero or negative.
    if (w > 2 * b) {
        p.drawImage(QPoint(b, 0), Piece(sprite, src(b, 0, midW, b), QSize(w - 2 * b, b)));
        p.drawImage(QPoint(b, h - b), Piece(sprite, src(b, bottom, midW, b), QSize(w - 2 * b, b)));
    }
    if (h > 2 * b) {
        p.drawImage(QPoint(0, b), Piece(sprite, src(0, b, b, midH), QSize(b, h - 2 * b)));
        p.drawImage(QPoint(w - b, b), Piece(sprite, src(right, b, b, midH), QSize(b, h - 2 * b)));
    }
    if (w > 2 * b && h > 2 * b)
        p.drawImage(QPoint(b, b), Piece(sprite, src(b, b, midW, midH), QSize(w - 2 * b, h - 2 * b)));
    // Corners keep their 3 by 3 size. On a button smaller than 6 pixels they overlap, and the
    // later ones cover the earlier.
    p.drawImage(QPoint(0, 0), sprite, src(0, 0, b, b));
    p.drawImage(QPoint(w - b, 0), sprite, src(right, 0, b, b));
    p.drawImage(QPoint(w - b, h - b), sprite, src(right, bottom, b, b));
    p.drawImage(QPoint(0, h - b), sprite, src(0, bottom, b, b));
}
