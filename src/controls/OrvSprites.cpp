/*
 * Builds the artwork of the command button, check box and option button in memory. The three
 * accessors at the end each hold a function-local static that a lambda fills on the first call,
 * and later calls return references to the same images. Button and check box cells are set pixel
 * by pixel into one strip, while option buttons are painted with QPainter into separate images.
 * The cell number carries the meaning: loops turn it into a value and a look, so the order of
 * cells must stay in step with the controls that index them.
 */
#include "OrvSprites.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace OrvSprites {

namespace {

// Blends each channel linearly from a (t = 0) to b (t = 1) and rounds to nearest: 255 towards 240
// at t = 0.5 is 247.5, stored as 248. The clamp keeps channels in range when t overshoots, and the
// result is opaque because the alpha of both inputs is ignored.
QRgb Mix(QColor a, QColor b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgb(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// The images are in a premultiplied format and setPixel stores the value as given, so the colour
// must be scaled by alpha first. (0, 60, 116) at alpha 150 becomes about (0, 35, 68).
QRgb WithAlpha(QRgb color, int alpha) {
    return qPremultiply(qRgba(qRed(color), qGreen(color), qBlue(color), alpha));
}

// ---- command button -------------------------------------------------------------------------------

enum class CmdLook { Resting, Pressed, Disabled, Hover, Default };

struct CmdColors {
    QColor frame;
    QColor faceTop, faceMiddle, faceBottom;
    bool innerFrame = false;
    QColor innerTop, innerBottom;
};

// Starts from the resting colours, and each look overrides only what differs. Hover and Default
// therefore keep the resting face and just switch on the inner frame.
CmdColors ColorsFor(CmdLook look) {
    const QColor darkBlue(0, 60, 116);
    CmdColors c;
    c.frame = darkBlue;
    c.faceTop = QColor(255, 255, 255);
    c.faceMiddle = QColor(240, 240, 234);
    c.faceBottom = QColor(214, 208, 197);
    switch (look) {
    case CmdLook::Resting:
        break;
    case CmdLook::Pressed:
        c.faceTop = QColor(209, 204, 193);
        c.faceMiddle = QColor(226, 225, 218);
        c.faceBottom = QColor(238, 237, 232);
        break;
    case CmdLook::Disabled:
        c.frame = QColor(201, 199, 186);
        c.faceTop = c.faceMiddle = c.faceBottom = QColor(245, 244, 234);
        break;
    case CmdLook::Hover:
        c.innerFrame = true;
        c.innerTop = QColor(255, 240, 207);
        c.innerBottom = QColor(229, 151, 0);
        break;
    case CmdLook::Default:
        c.innerFrame = true;
        c.innerTop = QColor(206, 231, 255);
        c.innerBottom = QColor(105, 130, 238);
        break;
    }
    return c;
}

// Two joined gradients: the upper 70% runs from top to middle colour, the rest from middle to
// bottom. With height 21, row 7 has t = 0.35 and lies halfway between top and middle, and row 14
// is the middle colour itself. The height must be above 1, as it is divided by height - 1.
QRgb FaceAt(const CmdColors& c, int y, int height) {
    const double t = double(y) / double(height - 1);
    return t < 0.7 ? Mix(c.faceTop, c.faceMiddle, t / 0.7) : Mix(c.faceMiddle, c.faceBottom, (t - 0.7) / 0.3);
}

void DrawCmdCell(QImage& image, int left, CmdLook look) {
    const CmdColors c = ColorsFor(look);
    const int w = kCmdCellWidth;
    const int h = kCmdCellHeight;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Distances from the nearer edge make one set of tests serve all four sides and
            // corners: in a cell 18 wide, x = 0 and x = 17 both give dx = 0.
            const int dx = std::min(x, w - 1 - x); // distance from the nearer side
            const int dy = std::min(y, h - 1 - y);
            QRgb pixel;
            if (dx == 0 || dy == 0) {
                pixel = c.frame.rgb();
            } else if (c.innerFrame && (dx <= 2 || dy <= 2)) {
                // Rows 1 to 19 lie inside the outer frame, so y - 1 over 18 runs from exactly 0 to
                // 1. The inner frame ends at distance 2, which keeps it within the border of 3
                // pixels that is not stretched along its thickness.
                const QRgb inner = Mix(c.innerTop, c.innerBottom, double(y - 1) / double(h - 3));
                // The inner frame's outer line is the stronger one, its inner line blends into the face.
                pixel = (dx == 1 || dy == 1) ? inner : Mix(QColor(inner), QColor(FaceAt(c, y, h)), 0.35);
            } else {
                pixel = FaceAt(c, y, h);
            }
            // Rounded corners: the corner pixel is open, its neighbours are soft.
            if (dx == 0 && dy == 0)
                pixel = qRgba(0, 0, 0, 0);
            else if ((dx == 0 && dy == 1) || (dx == 1 && dy == 0))
                pixel = WithAlpha(c.frame.rgb(), 150);
            else if (dx == 1 && dy == 1)
                pixel = Mix(c.frame, QColor(pixel), 0.45);
            image.setPixel(left + x, y, pixel);
        }
    }
}

// ---- check box ------------------------------------------------------------------------------------

enum Look { Resting = 0, Hover = 1, Pressed = 2, Disabled = 3 };

const QColor kBoxFrame(28, 81, 128);
const QColor kDisabledFrame(202, 200, 187);
const QColor kHoverTop(255, 240, 207);
const QColor kHoverBottom(248, 179, 48);
const QColor kGreen(33, 161, 33);
const QColor kDisabledMark(190, 190, 180);

// Shades diagonally: x and y count from the inside of the frame, so t is 0 at the top left and 1
// at the bottom right. For size 11 the centre (5, 5) gives 10 / 20 = 0.5. Hover takes the default
// branch, its ring being drawn by the caller.
QRgb BoxInside(int look, int x, int y, int size) {
    const double t = double(x + y) / double(2 * (size - 1));
    switch (look) {
    case Pressed:
        return Mix(QColor(176, 176, 167), QColor(234, 234, 227), t);
    case Disabled:
        return qRgb(255, 255, 255);
    default:
        return Mix(QColor(220, 220, 215), QColor(255, 255, 255), t);
    }
}

// Draws one cell whose first row is `top`. The box covers columns and rows 1 to 13, so the rest of
// the cell keeps what the image was filled with. A value other than 1 or 2 leaves the box empty.
void DrawCheckCell(QImage& image, int top, int value, int look) {
    constexpr int kBox = 13; // the box sits at (1, 1) inside the 16 by 16 cell
    constexpr int kOrigin = 1;
    for (int y = 0; y < kBox; ++y) {
        for (int x = 0; x < kBox; ++x) {
            const int dx = std::min(x, kBox - 1 - x);
            const int dy = std::min(y, kBox - 1 - y);
            QRgb pixel;
            if (dx == 0 || dy == 0)
                pixel = (look == Disabled ? kDisabledFrame : kBoxFrame).rgb();
            else if (look == Hover && (dx <= 2 || dy <= 2))
                pixel = Mix(kHoverTop, kHoverBottom, double(y - 1) / double(kBox - 3));
            else
                pixel = BoxInside(look, x - 1, y - 1, kBox - 2);
            image.setPixel(kOrigin + x, top + kOrigin + y, pixel);
        }
    }
    if (value == 1) {
        // A tick three pixels thick: down for three columns, then up for four.
        const QColor tick = look == Disabled ? kDisabledMark : kGreen;
        for (int i = 0; i < 7; ++i) {
            const int x = 3 + i;
            // The upper edge of the tick goes 5, 6, 7, then 6, 5, 4, 3. With three pixels per
            // column it stays in rows 3 to 9, the same 7 by 7 square the mixed mark fills, and so
            // clear of the hover ring at distances 1 and 2.
            const int y = i <= 2 ? 5 + i : 7 - (i - 2);
            for (int k = 0; k < 3; ++k)
                image.setPixel(kOrigin + x, top + kOrigin + y + k, tick.rgb());
        }
    } else if (value == 2) {
        QColor fill;
        switch (look) {
        case Resting:
            fill = QColor(140, 205, 140);
            break;
        case Hover:
            fill = kGreen;
            break;
        case Pressed:
            fill = QColor(0, 110, 0);
            break;
        default:
            fill = kDisabledMark;
            break;
        }
        for (int y = 3; y <= 9; ++y)
            for (int x = 3; x <= 9; ++x)
                image.setPixel(kOrigin + x, top + kOrigin + y, fill.rgb());
    }
}

// ---- option button --------------------------------------------------------------------------------

QImage DrawRadio(int picture) {
    // Splits the number back into its parts: picture 5 is selected (5 >= 4) with look 5 % 4 = 1,
    // pointer over it.
    const bool selected = picture >= 4;
    const int look = picture % 4;
    QImage image(kRadioSize, kRadioSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel pen on the outermost pixels. The outline then
    // spans 0 to 13 exactly and is not cut off at the image edge.
    const QRectF outer(0.5, 0.5, kRadioSize - 1, kRadioSize - 1);
    QLinearGradient disc(0, 0, kRadioSize, kRadioSize);
    switch (look) {
    case Pressed:
        disc.setColorAt(0, QColor(176, 176, 167));
        disc.setColorAt(1, QColor(234, 234, 227));
        break;
    case Disabled:
        disc.setColorAt(0, Qt::white);
        disc.setColorAt(1, Qt::white);
        break;
    default:
        disc.setColorAt(0, QColor(220, 220, 215));
        disc.setColorAt(1, Qt::white);
        break;
    }
    p.setPen(QPen(look == Disabled ? kDisabledFrame : kBoxFrame, 1.0));
    p.setBrush(disc);
    p.drawEllipse(outer);
    if (look == Hover) {
        QLinearGradient ring(0, 1, 0, kRadioSize - 1);
        ring.setColorAt(0, kHoverTop);
        ring.setColorAt(1, kHoverBottom);
        p.setPen(QPen(QBrush(ring), 2.0));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide centred on 2.0 covers 1 to 3, so the ring touches the outline from inside
        // without painting over it.
        p.drawEllipse(QRectF(2.0, 2.0, kRadioSize - 4.0, kRadioSize - 4.0));
    }
    if (selected) {
        p.setPen(Qt::NoPen);
        if (look == Disabled) {
            // Antialiasing is off so that the mark is a crisp 3 by 3 square on pixels 5 to 7, the
            // middle of 13.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.fillRect(QRect(5, 5, 3, 3), kDisabledMark);
        } else {
            // The gradient's centre lies up and left of the dot's own centre at 6.5, which makes
            // the highlight look lit from the top left.
            QRadialGradient dot(QPointF(5.8, 5.8), 3.2);
            dot.setColorAt(0, QColor(120, 220, 120));
            dot.setColorAt(1, kGreen);
            p.setBrush(dot);
            p.drawEllipse(QRectF(4.0, 4.0, 5.0, 5.0));
        }
    }
    return image;
}

} // namespace

const QImage& CmdButton() {
    static const QImage sprite = [] {
        QImage image(kCmdCellWidth * kCmdCellCount, kCmdCellHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The position in this array is the cell number, so reordering it would change which look
        // each control shows.
        const std::array<CmdLook, kCmdCellCount> looks = {
            CmdLook::Resting, CmdLook::Pressed, CmdLook::Disabled, CmdLook::Hover, CmdLook::Default};
        for (int n = 0; n < kCmdCellCount; ++n)
            DrawCmdCell(image, n * kCmdCellWidth, looks[static_cast<size_t>(n)]);
        return image;
    }();
    return sprite;
}

const QImage& CheckBox() {
    static const QImage sprite = [] {
        QImage image(kCheckCell, kCheckCell * kCheckCellCount, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, and the drawing leaves the margin around each box
        // untouched, so the fill is what makes it transparent.
        image.fill(Qt::transparent);
        // Cell 6 gets value 6 / 4 = 1 and look 6 % 4 = 2, a checked box being pressed, at row 96.
        for (int n = 0; n < kCheckCellCount; ++n)
            DrawCheckCell(image, n * kCheckCell, n / 4, n % 4);
        return image;
    }();
    return sprite;
}

const QImage& RadioButton(int picture) {
    static const std::array<QImage, kRadioCount> pictures = [] {
        std::array<QImage, kRadioCount> all;
        for (int n = 0; n < kRadioCount; ++n)
            all[static_cast<size_t>(n)] = DrawRadio(n);
        return all;
    }();
    // Numbers out of range are clamped instead of read past the array: -1 gives picture 0 and 8
    // gives picture 7.
    return pictures[static_cast<size_t>(std::clamp(picture, 0, kRadioCount - 1))];
}

} // namespace OrvSprites
