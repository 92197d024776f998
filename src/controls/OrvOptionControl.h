#pragma once

#include "OrvControl.h"

#include <QColor>
#include <QImage>

// What the check box and the option button share: a 16 by 16 picture area at the left edge showing a
// picture for the value and the look, the caption 32 pixels from the left, the background and caption
// colours. Unlike the command button, the pointer watch runs from the start.
class ORVBUTTON_EXPORT OrvOptionControl : public OrvControl {
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE SetForeColor)

public:
    enum Look { Resting = 0, Hover = 1, Pressed = 2, Disabled = 3 };
    static constexpr int kPictureArea = 16;
    static constexpr int kCaptionLeft = 32;

    QColor BackColor() const { return backColor_; }
    void SetBackColor(const QColor& color);
    QColor ForeColor() const { return foreColor_; }
    void SetForeColor(const QColor& color);

    void InitProperties() override;
    QWidget* PictureArea() const { return picture_; }
    QSize sizeHint() const override;

    // The system's button-face colour, the background of a new control.
    static QColor DefaultBackColor();

protected:
    explicit OrvOptionControl(QWidget* parent);
    // Finishes construction once the derived control can answer ValueIndex.
    void Start();

    // 0 or 1 (option button), 0, 1 or 2 (check box); -1 for a value the pictures do not cover.
    virtual int ValueIndex() const = 0;
    virtual QImage Picture(int cell) const = 0;
    void ShowLook(int look);
    void ReadCommon(const PropertyBag& bag);

    void CellShown(int cell) override;
    void ShowRestingLook() override;
    void LayOut() override;
    QColor CaptionColor() const override { return foreColor_; }
    void HandleMouseMove(short button, short shift, QPointF reported) override;
    void HandleMouseDown(short button, short shift, QPointF reported) override;
    void HandleMouseUp(short button, short shift, QPointF reported) override;

private:
    QWidget* picture_;
    QColor backColor_;
    QColor foreColor_ = Qt::black;
};
