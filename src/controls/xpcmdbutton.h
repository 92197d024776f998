#pragma once

#include "OrvControl.h"

// The styled command button, created by the program identifier "OrvButton.xpcmdbutton". It draws one
// cell of its sprite as nine pieces (3-pixel corners unscaled, edges and centre stretched) and shows the
// caption centred above it.
class ORVBUTTON_EXPORT xpcmdbutton final : public OrvControl {
    Q_OBJECT
    Q_PROPERTY(State_b State READ State WRITE SetState)
    Q_CLASSINFO("Description State", "Returns/sets the state of the command button when mouse_out.")
    Q_CLASSINFO("DispId State", "1")

public:
    enum State_b : qint32 { Normal_ = 0, Default_ = 1 };
    Q_ENUM(State_b)

    // Cells of the sprite.
    enum Cell { CellResting = 0, CellPressed = 1, CellDisabled = 2, CellHover = 3, CellDefault = 4 };

    explicit xpcmdbutton(QWidget* parent = nullptr);

    State_b State() const { return state_; }
    // Any value is kept; only Normal_ and Default_ change the resting look.
    void SetState(State_b state);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;
    void PerformClick() override;
    QAccessible::Role AccessibleRole() const override { return QAccessible::PushButton; }
    QSize sizeHint() const override;

protected:
    void CellShown(int cell) override;
    void ShowRestingLook() override;
    void LayOut() override;
    QColor CaptionColor() const override { return Qt::black; }
    bool HandlesAccessKeys() const override { return true; }
    void HandleMouseMove(short button, short shift, QPointF reported) override;
    void HandleMouseDown(short button, short shift, QPointF reported) override;
    void HandleMouseUp(short button, short shift, QPointF reported) override;
    void HandlePointerOutside() override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    State_b state_ = Normal_;
    int restingCell_ = CellResting;
};
