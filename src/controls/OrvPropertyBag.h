#pragma once

#include "OrvButtonGlobal.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// The named values a host saves a control into and loads it from. Names are matched without regard to
// case, because hosts have stored them as "caption" and "font" as well as "Caption" and "Font". Entries
// keep the order in which they were written.
class ORVBUTTON_EXPORT PropertyBag {
public:
    virtual ~PropertyBag();

    // The stored value, or `defaultValue` when the bag holds no entry of that name.
    virtual QVariant ReadProperty(const QString& name, const QVariant& defaultValue = {}) const;
    // Stores `value`; a value equal to `defaultValue` is not stored (an older entry of the name is dropped).
    virtual void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = {});

    bool Contains(const QString& name) const;
    QStringList Names() const;
    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear() { entries_.clear(); }

private:
    qsizetype IndexOf(const QString& name) const;
    QList<std::pair<QString, QVariant>> entries_;
};

// Strict readings of stored values: a value of the wrong kind gives nothing, so the caller keeps its default.
namespace OrvValue {
ORVBUTTON_EXPORT std::optional<qint32> ToInt32(const QVariant& value);
ORVBUTTON_EXPORT std::optional<bool> ToBool(const QVariant& value);
ORVBUTTON_EXPORT std::optional<QString> ToText(const QVariant& value);
ORVBUTTON_EXPORT std::optional<QFont> ToFont(const QVariant& value);
// Accepts a colour, a colour name, an RGB value as 0x00BBGGRR, or a system colour as 0x800000nn.
ORVBUTTON_EXPORT std::optional<QColor> ToColor(const QVariant& value);
} // namespace OrvValue
