/*
 * Turns the value and the pointer state of an option-style control into a picture beside a
 * caption. The resting look and the mouse handlers each choose a look, ShowLook combines it with
 * ValueIndex into a cell number, and CellShown fetches the image for a cell from the derived
 * class. Start has to run before the control is used, and only once the derived class can answer
 * those virtual calls.
 */
#include "OrvOptionControl.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

namespace {
// Shows one picture at its top-left corner, unscaled.
class PictureWidget final : public QWidget {
public:
    explicit PictureWidget(QWidget* parent) : QWidget(parent) {}
    void SetImage(const QImage& image) {
        image_ = image;
        // Only schedules a repaint; paintEvent draws whatever image is held by then, and nothing
        // while it is still null.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), image_);
    }

private:
    QImage image_;
};
} // namespace

OrvOptionControl::OrvOptionControl(QWidget* parent)
    : OrvControl(parent), picture_(new PictureWidget(this)), backColor_(DefaultBackColor()) {
    picture_->setObjectName(QStringLiteral("picArea"));
    picture_->resize(kPictureArea, kPictureArea);
    WatchPart(picture_);
    // Without this the Window colour set below would not be painted behind the control.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backColor_);
    setPalette(palette);
}

// Kept out of the constructor because ShowRestingLook reaches ValueIndex, which is still pure
// virtual while this class is being built.
void OrvOptionControl::Start() {
    UpdateCaptionColor();
    ShowRestingLook();
    LayOut();
    StartWatch();
}

QColor OrvOptionControl::DefaultBackColor() {
    return QApplication::palette().color(QPalette::Button);
}

void OrvOptionControl::SetBackColor(const QColor& color) {
    backColor_ = color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
    NotifyChanged(QStringLiteral("BackColor"));
}

void OrvOptionControl::SetForeColor(const QColor& color) {
    foreColor_ = color;
    UpdateCaptionColor(); // a disabled control keeps its grey caption
    NotifyChanged(QStringLiteral("ForeColor"));
}

void OrvOptionControl::InitProperties() {
    OrvControl::InitProperties();
    SetBackColor(DefaultBackColor());
    SetForeColor(Qt::black);
}

// A caption of 50 by 13 pixels gives 32 + 50 + 4 = 86 wide and 16 + 4 = 20 high.
QSize OrvOptionControl::sizeHint() const {
    const QSize text = CaptionLabel()->sizeHint();
    return {kCaptionLeft + text.width() + 4, qMax(kPictureArea, text.height()) + 4};
}

// A missing entry and one of the wrong kind both end in the same default.
void OrvOptionControl::ReadCommon(const PropertyBag& bag) {
    const QString caption =
        OrvValue::ToText(bag.ReadProperty(QStringLiteral("Caption"), objectName())).value_or(objectName());
    SetCaption(caption);
    SetEnabled(OrvValue::ToBool(bag.ReadProperty(QStringLiteral("Enabled"), true)).value_or(true));
    SetFont(
        OrvValue::ToFont(bag.ReadProperty(QStringLiteral("Font"), AmbientFont())).value_or(AmbientFont()));
    SetBackColor(OrvValue::ToColor(bag.ReadProperty(QStringLiteral("BackColor"), DefaultBackColor()))
                     .value_or(DefaultBackColor()));
    SetForeColor(OrvValue::ToColor(bag.ReadProperty(QStringLiteral("ForeColor"), QColor(Qt::black)))
                     .value_or(QColor(Qt::black)));
}

void OrvOptionControl::ShowLook(int look) {
    const int value = ValueIndex();
    if (value < 0)
        return; // a value the pictures do not cover leaves the picture as it was
    // Four looks per value: value 2 with Hover is cell 9.
    ShowCell(4 * value + look);
}

void OrvOptionControl::CellShown(int cell) {
    static_cast<PictureWidget*>(picture_)->SetImage(Picture(cell));
}

void OrvOptionControl::ShowRestingLook() {
    ShowLook(isEnabled() ? Resting : Disabled);
}

void OrvOptionControl::LayOut() {
    picture_->setGeometry(0, (height() - kPictureArea) / 2, kPictureArea, kPictureArea);
    QLabel* label = CaptionLabel();
    // Resized first, because centring uses the label's new height.
    label->adjustSize();
    label->move(kCaptionLeft, (height() - label->height()) / 2);
}

void OrvOptionControl::HandleMouseMove(short button, short shift, QPointF reported) {
    RaiseMouseMove(button, shift, reported);
    // Asked after the event, so a handler that disables the control is respected.
    if (isEnabled())
        ShowLook(button == 1 ? Pressed : Hover);
}

void OrvOptionControl::HandleMouseDown(short button, short shift, QPointF reported) {
    if (isEnabled())
        ShowLook(Pressed);
    RaiseMouseDown(button, shift, reported);
}

void OrvOptionControl::HandleMouseUp(short button, short shift, QPointF reported) {
    RaiseMouseUp(button, shift, reported);
}
