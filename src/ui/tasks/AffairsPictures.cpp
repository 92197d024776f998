/*
 * Builds the icon sets for importance, done state and sort direction. The drawing helpers each
 * paint on a transparent square from Canvas and return it as an icon, and the public functions
 * pair icons with string keys by position. The done and sort sets hand their drawn icon to
 * DesktopIcon along with the name of a desktop icon.
 */
#include "tasks/AffairsPictures.h"

#include "widgets/DesktopIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
constexpr int kSide = 32; // drawn large and scaled down, so the marks stay crisp at 192 DPI

QPixmap Canvas() {
    QPixmap pixmap(kSide, kSide);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon Dot(const QColor& color) {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // darker(140) divides the brightness by 1.4, so a red of 217 gets an outline of about 155.
    painter.setPen(QPen(color.darker(140), 2));
    painter.setBrush(color);
    // The circle spans 5 to 27 and the pen adds 1 on each side, which stays inside the 32 pixel
    // square.
    painter.drawEllipse(QRectF(5, 5, kSide - 10, kSide - 10));
    return QIcon(pixmap);
}

QIcon Tick() {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen reaches 2.5 beyond the path, so the tick covers 3.5 to 28.5 across.
    painter.setPen(QPen(QColor(0x2e, 0x8b, 0x3a), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(6, 17);
    path.lineTo(13, 24);
    path.lineTo(26, 8);
    painter.drawPath(path);
    return QIcon(pixmap);
}

QIcon Ring() {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 3));
    // A new painter has no brush, which leaves the ring hollow.
    painter.drawEllipse(QRectF(7, 7, kSide - 14, kSide - 14));
    return QIcon(pixmap);
}

QIcon Triangle(bool up) {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x50, 0x50, 0x50));
    // The y axis points down, so the upward triangle has its tip at y 8 and its base at y 23.
    const QPolygonF shape = up ? QPolygonF{QPointF(16, 8), QPointF(26, 23), QPointF(6, 23)}
                               : QPolygonF{QPointF(6, 9), QPointF(26, 9), QPointF(16, 24)};
    painter.drawPolygon(shape);
    return QIcon(pixmap);
}

} // namespace

ImageList ImportancePictures() {
    // Keys and icons match by position: a grade moved in one list must move in the other.
    return ImageList{
        {QStringLiteral("img0"), QStringLiteral("img1"), QStringLiteral("img2"), QStringLiteral("img3")},
        {Dot(QColor(0xd9, 0x2b, 0x2b)), Dot(QColor(0xf0, 0x8c, 0x1a)), Dot(QColor(0x2f, 0x6f, 0xd6)),
         Dot(QColor(0x9a, 0x9a, 0x9a))}};
}

ImageList DonePictures() {
    return ImageList{{QStringLiteral("Yes"), QStringLiteral("No")},
                     {DesktopIcon(QStringLiteral("emblem-default"), Tick()),
                      DesktopIcon(QStringLiteral("appointment-soon"), Ring())}};
}

ImageList SortPictures() {
    return ImageList{{QStringLiteral("Ascending"), QStringLiteral("Descending")},
                     {DesktopIcon(QStringLiteral("view-sort-ascending"), Triangle(true)),
                      DesktopIcon(QStringLiteral("view-sort-descending"), Triangle(false))}};
}
