#pragma once

#include <QString>
#include <QtGlobal>

// The memo keeps its text under "MyRemind" with every line break written as "|", and its place under
// "FormMyRemind" as left, top, width and height in twips, six digits each.

// The stored text as the memo shows it: empty unless, trimmed of spaces, it is longer than one character;
// every "|" becomes a line break.
QString MemoTextFromStore(const QString& stored);
// The shown text as it is stored: every line break (CR LF, LF or CR) becomes "|". Nothing is cut.
QString MemoTextToStore(const QString& text);
// Whether the main window opens the memo when it loads.
bool MemoOpensAtLoad(const QString& stored);

struct MemoPlacement {
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 height = 0;
    bool operator==(const MemoPlacement&) const = default;
};

// Characters 1-6, 7-12, 13-18 and 19-24 as numbers (the leading number of each piece, 0 when none).
MemoPlacement ParseMemoPlacement(const QString& stored);
// Each field rounded and written with at least six digits ("000000"); a negative one carries its sign.
QString FormatMemoPlacement(const MemoPlacement& placement);
// Left or top below 0, or a side below 200 twips: the stored place cannot be used.
bool MemoPlacementTooSmall(const MemoPlacement& placement);
// Left 200, top 200, 500 by 500 twips.
MemoPlacement FallbackMemoPlacement();

// Twips at the screen's logical resolution: 1440 a inch, so 15 a pixel at 96 dots per inch.
qint64 TwipsToPixels(qint64 twips, qreal dotsPerInch);
qint64 PixelsToTwips(qint64 pixels, qreal dotsPerInch);
