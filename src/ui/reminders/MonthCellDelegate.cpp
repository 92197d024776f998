/*
 * Paints a cell in three layers. The style draws the cell with its text taken out, the text is
 * then drawn from a cached QStaticText, and a frame is added last if the item's kTodayRole data is
 * true. The cache is keyed by cell text and is good for one font and one width, so each paint
 * checks both before reusing an entry.
 */
#include "reminders/MonthCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {
const QColor kTodayFrame(192, 0, 0);
constexpr int kTodayFrameWidth = 2;
constexpr qsizetype kMaxLaidOut = 256;
} // namespace

void MonthCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // Measured while the cell still has its text, because the style may size the text's place by
    // it; the text is cleared only afterwards.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    // The style's own text drawing lays the text out anew at every paint; the rest (background, selection,
    // focus) it draws as for any cell.
    QString text = cell.text;
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    if (!text.isEmpty()) {
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // With a style margin of 2 the text keeps 3 pixels clear on each side, so a text rectangle
        // 100 wide wraps at 94.
        const QRect inner = textRect.adjusted(margin, 0, -margin, 0);
        if (cell.font != laidOutFont_) {
            laidOut_.clear();
            laidOutFont_ = cell.font;
        }
        auto found = laidOut_.find(text);
        // The width is not part of the key: a resized column finds its old entry here, and
        // insert() then replaces it. The key stays the unconverted text, as the next lookup uses
        // that.
        if (found == laidOut_.end() || found->textWidth() != inner.width()) {
            if (laidOut_.size() >= kMaxLaidOut)
                laidOut_.clear();
            QString lines = text;
            lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
            QStaticText laid(lines);
            laid.setTextFormat(Qt::PlainText);
            laid.setTextWidth(inner.width());
            QTextOption wrap(Qt::AlignLeft | Qt::AlignTop);
            wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            laid.setTextOption(wrap);
            laid.prepare(painter->transform(), cell.font);
            found = laidOut_.insert(text, laid);
        }
        const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (cell.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
        const bool selected = cell.state & QStyle::State_Selected;
        painter->save();
        // Wrapping limits only the width; the clip cuts off lines that run below the cell.
        painter->setClipRect(textRect);
        painter->setFont(cell.font);
        painter->setPen(cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawStaticText(inner.topLeft(), *found);
        painter->restore();
    }

    if (!index.data(kTodayRole).toBool())
        return;
    painter->save();
    QPen pen(kTodayFrame, kTodayFrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The pen straddles its path, so the path lies half a pen width inside. For a cell 100 by 40
    // at the origin it runs from 1 to 98 across, and the stroke covers 0 to 99.
    const qreal inset = kTodayFrameWidth / 2.0;
    painter->drawRect(QRectF(option.rect).adjusted(inset, inset, -inset - 1, -inset - 1));
    painter->restore();
}
