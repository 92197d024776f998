#pragma once

#include <QImage>
#include <QRegion>

class QWidget;

// The outline of a picture read as one byte per pixel: for each row, every longest run of pixels whose value
// differs from `key` becomes a one-pixel-high rectangle, offset by the frame's side border `b` and top part
// `t`. A picture that is not one byte per pixel is converted to its own palette first.
QRegion PictureRegion(const QImage& picture, int key, int b = 0, int t = 0);

// Sizes the window so that its inside is the picture's size and cuts it to the picture's outline.
// When `key` is 1, the top-left pixel's value becomes the key and is handed back through `key`.
// A null picture leaves the window unshaped.
void ShapeFormFromPicture(QWidget* form, const QImage& picture, int& key);
