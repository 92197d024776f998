#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Draws a cell of the schedule grid's month page: its text from a laid-out copy kept per text, so a repaint
// of the same month (an expose, a refill after a change) shapes no text again, and a frame round today's cell
// over whatever colour the day has.
class MonthCellDelegate final : public QStyledItemDelegate {
public:
    // An item whose data under this role is true is today's cell.
    static constexpr int kTodayRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // Six weeks of a few months' texts; cleared whole when it grows past that.
    mutable QHash<QString, QStaticText> laidOut_;
    // The font they were laid out in: another (a changed desktop font or scale) lays them out anew.
    mutable QFont laidOutFont_;
};
