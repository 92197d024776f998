// Draws the pictures of the reminder pop-ups and the main window's help picture into resources/. Run once
// when they change:
//   cmake --build --preset asan --target make_pictures
//   QT_QPA_PLATFORM=offscreen build/asan/tools/make_pictures resources
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {
void Bell(QPainter& p, QPointF centre, qreal size, const QColor& fill, const QColor& line) {
    QPainterPath bell;
    const qreal s = size;
    bell.moveTo(centre + QPointF(-s * 0.5, s * 0.35));
    bell.cubicTo(centre + QPointF(-s * 0.42, s * 0.1), centre + QPointF(-s * 0.45, -s * 0.5),
                 centre + QPointF(0, -s * 0.5));
    bell.cubicTo(centre + QPointF(s * 0.45, -s * 0.5), centre + QPointF(s * 0.42, s * 0.1),
                 centre + QPointF(s * 0.5, s * 0.35));
    bell.closeSubpath();
    p.setPen(QPen(line, s * 0.05));
    p.setBrush(fill);
    p.drawPath(bell);
    p.drawEllipse(centre + QPointF(0, s * 0.45), s * 0.1, s * 0.1);
    p.drawEllipse(centre + QPointF(0, -s * 0.56), s * 0.06, s * 0.06);
}

// The picture pop-up's background: a soft sky with a bell, the text area left light.
QImage PictureBackground() {
    QImage image(283, 265, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 265);
    sky.setColorAt(0, QColor(214, 234, 252));
    sky.setColorAt(1, QColor(255, 248, 226));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 70 + i * 10));
        p.drawEllipse(QPointF(30 + i * 48, 150 + (i % 2) * 18), 34, 20);
    }
    Bell(p, QPointF(240, 150), 44, QColor(250, 200, 80), QColor(170, 120, 30));
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(QRectF(8, 190, 267, 67), 8, 8);
    return image;
}

// The drawn pop-up's picture: one byte per pixel, index 0 (black) outside the outline.
QImage DrawnPicture() {
    QImage art(460, 381, QImage::Format_RGB32);
    art.fill(Qt::black);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing, false); // crisp edges: every pixel is in or out
    QPainterPath card;
    card.addRoundedRect(QRectF(10, 40, 440, 330), 46, 46);
    QPainterPath tab;
    tab.addEllipse(QRectF(170, 0, 120, 90));
    const QPainterPath outline = card.united(tab);
    QLinearGradient body(0, 0, 0, 381);
    body.setColorAt(0, QColor(40, 96, 170));
    body.setColorAt(1, QColor(24, 64, 128));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawPath(outline);
    QPainterPath band;
    band.addRect(QRectF(0, 0, 460, 120));
    p.setBrush(QColor(70, 130, 205));
    p.drawPath(outline.intersected(band));
    Bell(p, QPointF(230, 46), 54, QColor(250, 205, 90), QColor(190, 140, 40));
    p.setBrush(QColor(111, 176, 225));
    p.drawRoundedRect(QRectF(26, 262, 250, 90), 12, 12);
    p.end();

    QList<QRgb> palette = {qRgb(0, 0, 0)};
    for (int i = 1; i < 256; ++i) {
        // Blues and warm tones of the picture; none of them black, so only the outside is cut away.
        const int r = 20 + (i * 37) % 236, g = 50 + (i * 53) % 206, b = 90 + (i * 29) % 166;
        palette.append(qRgb(r, g, b));
    }
    const QList<QRgb> exact = {qRgb(40, 96, 170),  qRgb(24, 64, 128),   qRgb(70, 130, 205),
                               qRgb(250, 205, 90), qRgb(190, 140, 40),  qRgb(111, 176, 225),
                               qRgb(32, 80, 149),  qRgb(255, 255, 255), qRgb(200, 220, 240)};
    for (int i = 0; i < exact.size(); ++i)
        palette[1 + i] = exact[i];
    QImage indexed = art.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
    // Anything the conversion put on index 0 inside the outline would be cut away: keep it.
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            if (indexed.pixelIndex(x, y) == 0 && art.pixel(x, y) != qRgb(0, 0, 0))
                indexed.setPixel(x, y, 2);
    return indexed;
}

// The main window's help picture: a banner with a bell and the program's name.
QImage TitlePicture() {
    QImage image(240, 64, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 240, 0);
    band.setColorAt(0, QColor(32, 80, 149));
    band.setColorAt(1, QColor(120, 170, 225));
    p.fillRect(image.rect(), band);
    Bell(p, QPointF(34, 34), 36, QColor(255, 209, 102), QColor(138, 90, 0));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(64, 0, 176, 64), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Quillon"));
    return image;
}

void Padlock(QPainter& p, QPointF centre, qreal size, const QColor& fill, const QColor& line) {
    const qreal s = size;
    p.setPen(QPen(line, s * 0.12, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(centre.x() - s * 0.3, centre.y() - s * 0.75, s * 0.6, s * 0.7), 0, 180 * 16);
    p.drawLine(centre + QPointF(-s * 0.3, -s * 0.4), centre + QPointF(-s * 0.3, -s * 0.1));
    p.drawLine(centre + QPointF(s * 0.3, -s * 0.4), centre + QPointF(s * 0.3, -s * 0.1));
    p.setPen(QPen(line, s * 0.04));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(centre.x() - s * 0.45, centre.y() - s * 0.12, s * 0.9, s * 0.7), s * 0.08,
                      s * 0.08);
    p.setBrush(line);
    p.drawEllipse(centre + QPointF(0, s * 0.16), s * 0.07, s * 0.07);
    p.drawRect(QRectF(centre.x() - s * 0.025, centre.y() + s * 0.16, s * 0.05, s * 0.2));
}

void Clock(QPainter& p, QPointF centre, qreal radius, const QColor& face, const QColor& line) {
    p.setPen(QPen(line, radius * 0.1));
    p.setBrush(face);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(line, radius * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(0, -radius * 0.62));
    p.drawLine(centre, centre + QPointF(radius * 0.45, radius * 0.1));
}

// The password prompt's background: a band of sky with a padlock above, light where the box and buttons sit.
QImage LoginBackground() {
    QImage image(380, 190, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 190);
    sky.setColorAt(0, QColor(58, 112, 186));
    sky.setColorAt(0.42, QColor(150, 194, 236));
    sky.setColorAt(0.43, QColor(246, 249, 253));
    sky.setColorAt(1, QColor(226, 236, 248));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(255, 255, 255, 40 + i * 12));
        p.drawEllipse(QPointF(120 + i * 60, 62 + (i % 2) * 10), 38, 16);
    }
    Padlock(p, QPointF(46, 52), 50, QColor(250, 205, 90), QColor(120, 84, 20));
    return image;
}

// The pictures beside the settings pages: a padlock on the general page, a bell and a clock on the other.
QImage SetupPicture(bool reminders) {
    QImage image(120, 200, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(214, 234, 252));
    sky.setColorAt(1, QColor(255, 248, 226));
    p.fillRect(image.rect(), sky);
    if (reminders) {
        Bell(p, QPointF(60, 66), 60, QColor(250, 200, 80), QColor(170, 120, 30));
        Clock(p, QPointF(60, 150), 30, QColor(255, 255, 255), QColor(40, 96, 170));
    } else {
        Padlock(p, QPointF(60, 110), 70, QColor(250, 205, 90), QColor(120, 84, 20));
    }
    return image;
}
} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");
    const bool ok = PictureBackground().save(folder + QStringLiteral("/remind_pic.png")) &&
                    DrawnPicture().save(folder + QStringLiteral("/remind_draw.png")) &&
                    TitlePicture().save(folder + QStringLiteral("/Title.jpg"), "JPG", 90) &&
                    LoginBackground().save(folder + QStringLiteral("/login.png")) &&
                    SetupPicture(false).save(folder + QStringLiteral("/setup_general.png")) &&
                    SetupPicture(true).save(folder + QStringLiteral("/setup_remind.png"));
    return ok ? 0 : 1;
}
