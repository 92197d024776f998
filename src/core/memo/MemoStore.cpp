/*
 * Converts the memo's text and window place between their stored strings and the form the window
 * uses. Text has its line breaks swapped for bars and back, while a place is cut into four
 * six-character fields and joined again in the same order. The functions share no state; a caller
 * parses a place, tests it with MemoPlacementTooSmall and can take the fallback instead.
 */
#include "memo/MemoStore.h"

#include "store/StoredText.h"

#include <QList>

#include <cmath>

namespace {
// A field's leading number, whole; 0 when there is none.
qint64 FieldNumber(const QString& piece) {
    const double value = LenientNumber(piece);
    // Six characters cannot hold more than this; an exponent could ("9e99").
    return std::isfinite(value) && std::fabs(value) <= 999999 ? qint64(std::llround(value)) : 0;
}

// The sign goes before the padding, so -5 gives "-000005" and not "0000-5".
QString SixDigits(qint64 value) {
    const QString digits = QString::number(value < 0 ? -value : value).rightJustified(6, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}
} // namespace

bool MemoOpensAtLoad(const QString& stored) {
    // Characters as the user sees them: one emoji is one character.
    return TrimOrdinarySpaces(stored).toUcs4().size() > 1;
}

QString MemoTextFromStore(const QString& stored) {
    if (!MemoOpensAtLoad(stored))
        return QString();
    QString text = stored;
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return text;
}

QString MemoTextToStore(const QString& text) {
    QString stored = text;
    // The pair must go first, or "a\r\nb" would become "a||b" and gain an empty line.
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    stored.replace(QLatin1Char('\r'), QLatin1Char('|'));
    stored.replace(QLatin1Char('\n'), QLatin1Char('|'));
    return stored;
}

MemoPlacement ParseMemoPlacement(const QString& stored) {
    MemoPlacement placement;
    // Fields past the end of a short string read as 0: "000200000200" gives left and top 200 but
    // width and height 0, which MemoPlacementTooSmall rejects.
    placement.left = FieldNumber(stored.mid(0, 6));
    placement.top = FieldNumber(stored.mid(6, 6));
    placement.width = FieldNumber(stored.mid(12, 6));
    placement.height = FieldNumber(stored.mid(18, 6));
    return placement;
}

QString FormatMemoPlacement(const MemoPlacement& placement) {
    return SixDigits(placement.left) + SixDigits(placement.top) + SixDigits(placement.width) +
           SixDigits(placement.height);
}

bool MemoPlacementTooSmall(const MemoPlacement& placement) {
    return placement.left < 0 || placement.top < 0 || placement.width < 200 || placement.height < 200;
}

MemoPlacement FallbackMemoPlacement() {
    return MemoPlacement{200, 200, 500, 500};
}

qint64 TwipsToPixels(qint64 twips, qreal dotsPerInch) {
    // A resolution that is not positive counts as 96. Rounding loses a little: 500 twips become 33
    // pixels there, and those turn back into 495.
    const qreal dpi = dotsPerInch > 0 ? dotsPerInch : 96.0;
    return qint64(std::llround(double(twips) * dpi / 1440.0));
}

qint64 PixelsToTwips(qint64 pixels, qreal dotsPerInch) {
    const qreal dpi = dotsPerInch > 0 ? dotsPerInch : 96.0;
    return qint64(std::llround(double(pixels) * 1440.0 / dpi));
}
