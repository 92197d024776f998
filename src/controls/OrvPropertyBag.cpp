/*
 * Stores named values in an ordered list and reads loosely typed variants back as definite types.
 * Each bag lookup goes through IndexOf, so reading, writing and testing agree on what counts as
 * the same name. The OrvValue converters keep no state and return an empty optional for input they
 * do not accept. ToInt32 and ToColor share ToInt64 for numbers and then apply their own range
 * limits.
 */
#include "OrvPropertyBag.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <limits>

PropertyBag::~PropertyBag() = default;

// Returns the first match, which is the only one, since WriteProperty appends a name only after
// this search fails.
qsizetype PropertyBag::IndexOf(const QString& name) const {
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    const qsizetype i = IndexOf(name);
    return i < 0 ? defaultValue : entries_[i].second;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) {
    const qsizetype i = IndexOf(name);
    // An invalid default means there is none, so the value is then stored whatever it is.
    if (defaultValue.isValid() && value == defaultValue) {
        if (i >= 0)
            entries_.removeAt(i);
        return;
    }
    // Replacing keeps the entry's position and the spelling of its first write: "caption" stays
    // "caption" when "Caption" is written later.
    if (i >= 0)
        entries_[i].second = value;
    else
        entries_.append({name, value});
}

bool PropertyBag::Contains(const QString& name) const {
    return IndexOf(name) >= 0;
}

QStringList PropertyBag::Names() const {
    QStringList names;
    for (const auto& entry : entries_)
        names.append(entry.first);
    return names;
}

namespace OrvValue {

namespace {
// Bool is not listed, so ToInt64 does not take true for 1.
bool IsInteger(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

std::optional<qint64> ToInt64(const QVariant& value) {
    if (IsInteger(value)) {
        if (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong) {
            const qulonglong u = value.toULongLong();
            // Larger values would turn negative in the cast.
            if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            return static_cast<qint64>(u);
        }
        return value.toLongLong();
    }
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        const double d = value.toDouble();
        // Takes whole numbers only: 3.0 gives 3, 3.5 gives nothing. The limit lies below 2^53, up
        // to which a double holds every integer exactly, and also keeps the cast in range.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        // Base 0 lets the prefix choose the base: "0x1F" is 31 and "010" is octal 8.
        const qint64 n = value.toString().trimmed().toLongLong(&ok, 0);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// Maps a system colour index to a palette role; an index without a case gives nothing.
std::optional<QColor> SystemColor(quint32 index) {
    QPalette::ColorRole role;
    switch (index) {
    case 4: // menu
        role = QPalette::Window;
        break;
    case 5: // window
        role = QPalette::Base;
        break;
    case 7: // menu text
    case 8: // window text
        role = QPalette::WindowText;
        break;
    case 13:
        role = QPalette::Highlight;
        break;
    case 14:
        role = QPalette::HighlightedText;
        break;
    case 15: // button face
        role = QPalette::Button;
        break;
    case 16: // button shadow
        role = QPalette::Dark;
        break;
    case 18: // button text
        role = QPalette::ButtonText;
        break;
    case 20: // button highlight
        role = QPalette::Light;
        break;
    case 23:
        role = QPalette::ToolTipText;
        break;
    case 24:
        role = QPalette::ToolTipBase;
        break;
    default:
        return std::nullopt;
    }
    // Read at the time of the call, so a colour already returned does not follow a later palette
    // change.
    return QGuiApplication::palette().color(role);
}
} // namespace

std::optional<qint32> ToInt32(const QVariant& value) {
    const std::optional<qint64> n = ToInt64(value);
    // Checked before narrowing: 3000000000 gives nothing instead of wrapping round.
    if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*n);
}

// Integers count as true when they are not zero, but text must be one of the listed forms: the
// integer 2 is true, the text "2" gives nothing.
std::optional<bool> ToBool(const QVariant& value) {
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (IsInteger(value))
        return value.toLongLong() != 0;
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
            text == QLatin1String("-1"))
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

// Integers and doubles are written out as text, while a bool, for example, gives nothing.
std::optional<QString> ToText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    if (IsInteger(value) || value.metaType().id() == QMetaType::Double)
        return value.toString();
    return std::nullopt;
}

std::optional<QFont> ToFont(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QFont)
        return value.value<QFont>();
    if (value.metaType().id() == QMetaType::QString) {
        QFont font;
        // The text must be a description that QFont::fromString can parse.
        if (!value.toString().isEmpty() && font.fromString(value.toString()))
            return font;
    }
    return std::nullopt;
}

std::optional<QColor> ToColor(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QColor) {
        const QColor color = value.value<QColor>();
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    }
    if (value.metaType().id() == QMetaType::QString) {
        // Text that names no colour falls through to the numeric reading, so "255" becomes the
        // number 255, which is pure red.
        const QColor color = QColor::fromString(value.toString().trimmed());
        if (color.isValid())
            return color;
    }
    const std::optional<qint64> n = ToInt64(value);
    // The number must fit in 32 unsigned bits, or the cast below would drop part of it.
    if (!n || *n < 0 || *n > 0xFFFFFFFFLL)
        return std::nullopt;
    const auto code = static_cast<quint32>(*n);
    // The top bit marks a system colour, and the bits between it and the low byte must be zero:
    // 0x8000000F is index 15, the button face, while 0x80000100 gives nothing.
    if (code & 0x80000000u)
        return (code & 0x7FFFFF00u) == 0 ? SystemColor(code & 0xFFu) : std::nullopt;
    if (code > 0x00FFFFFFu)
        return std::nullopt;
    // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(code & 0xFF), int((code >> 8) & 0xFF), int((code >> 16) & 0xFF));
}

} // namespace OrvValue
