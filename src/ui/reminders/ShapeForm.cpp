/*
 * Turns a picture's pixels into a region made of one-pixel-high rectangles, then sizes a window to
 * the picture and masks it with that region.
 */
#include "reminders/ShapeForm.h"

#include <QWidget>

namespace {
QImage OneBytePerPixel(const QImage& picture) {
    if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Grayscale8)
        return picture;
    return picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}
} // namespace

QRegion PictureRegion(const QImage& picture, int key, int b, int t) {
    const QImage bytes = OneBytePerPixel(picture);
    QRegion region;
    const int width = bytes.width();
    for (int y = 0; y < bytes.height(); ++y) {
        const uchar* row = bytes.constScanLine(y);
        int x = 0;
        while (x < width) {
            if (row[x] == key) {
                ++x;
                continue;
            }
            // A row of 0 0 5 5 0 with key 0 gives one run: x1 is 2 and x stops at 4, so the
            // rectangle starts at 2 and is 2 wide.
            const int x1 = x;
            while (x < width && row[x] != key)
                ++x;
            region += QRect(b + x1, t + y, x - x1, 1); // x is one past the run's last pixel
        }
    }
    return region;
}

void ShapeFormFromPicture(QWidget* form, const QImage& picture, int& key) {
    if (!form || picture.isNull())
        return;
    const QImage bytes = OneBytePerPixel(picture);
    const QRect outer = form->frameGeometry();
    const QRect inner = form->geometry();
    const int b = (outer.width() - inner.width()) / 2;
    // Takes the bottom border to be as thick as a side border; what remains of the height is the
    // top part.
    const int t = outer.height() - inner.height() - b;
    form->resize(bytes.width(), bytes.height());
    if (key == 1)
        key = bytes.constScanLine(0)[0];
    // The mask is in the window's own coordinates, which start inside the frame.
    form->setMask(PictureRegion(bytes, key, b, t).translated(-b, -t));
    form->update();
}
