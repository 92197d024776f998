#include "contacts/VCard.h"

#include "services/ErrorOut.h"
#include "store/AtomicFile.h"
#include "store/BoundedFile.h"
#include "store/Database.h"
#include "store/StoredText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <sqlite3.h>

#include <cstring>

namespace {
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
constexpr qsizetype kFoldOctets = 75;
const QString kExactProperty = QStringLiteral("X-QUILLON-EXACT");

// The text fields of a contact by the column that stores them; the exact copies name them so.
struct TextField {
    QLatin1String column;
    QString cPersonFields::*member;
};
const TextField kTextFields[] = {
    {QLatin1String("personName"), &cPersonFields::personName},
    {QLatin1String("sex"), &cPersonFields::sex},
    {QLatin1String("subjection"), &cPersonFields::subjection},
    {QLatin1String("mobilePhone"), &cPersonFields::mobilePhone},
    {QLatin1String("fixedPhone"), &cPersonFields::fixedPhone},
    {QLatin1String("EMail"), &cPersonFields::EMail},
    {QLatin1String("address"), &cPersonFields::address},
    {QLatin1String("city"), &cPersonFields::city},
    {QLatin1String("province"), &cPersonFields::province},
    {QLatin1String("postcode"), &cPersonFields::postcode},
    {QLatin1String("country"), &cPersonFields::country},
    {QLatin1String("ICQ"), &cPersonFields::ICQ},
    {QLatin1String("MSN"), &cPersonFields::MSN},
    {QLatin1String("QQ"), &cPersonFields::QQ},
    {QLatin1String("homepage"), &cPersonFields::homepage},
    {QLatin1String("company"), &cPersonFields::company},
    {QLatin1String("Position"), &cPersonFields::Position},
    {QLatin1String("fax"), &cPersonFields::fax},
    {QLatin1String("comfixedPhone"), &cPersonFields::comfixedPhone},
    {QLatin1String("commobilePhone"), &cPersonFields::commobilePhone},
    {QLatin1String("comEMail"), &cPersonFields::comEMail},
    {QLatin1String("comhomepage"), &cPersonFields::comhomepage},
    {QLatin1String("comaddress"), &cPersonFields::comaddress},
    {QLatin1String("comcity"), &cPersonFields::comcity},
    {QLatin1String("comprovince"), &cPersonFields::comprovince},
    {QLatin1String("compostcode"), &cPersonFields::compostcode},
    {QLatin1String("comcountry"), &cPersonFields::comcountry},
    {QLatin1String("memorandum"), &cPersonFields::memorandum},
};
const QLatin1String kTagColumn("thetag");

// A control character that a text property cannot hold: a reader takes the file for binary, or a line
// break where there was none.
bool IsUnwritable(QChar c) {
    return c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t');
}

// ---- writing ----

QString Escape(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char(','))
            escaped += QStringLiteral("\\,");
        else if (c == QLatin1Char(';'))
            escaped += QStringLiteral("\\;");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r')) {
            // For other programs a Windows line end is one line break, and so is a lone carriage return; the
            // exact copy keeps them as they were.
            escaped += QStringLiteral("\\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (!IsUnwritable(c))
            escaped += c;
    }
    return escaped;
}

// Folds a content line at 75 octets, never inside a UTF-8 character.
void AppendFolded(QByteArray& out, const QByteArray& line) {
    qsizetype start = 0;
    qsizetype room = kFoldOctets;
    while (line.size() - start > room) {
        qsizetype end = start + room;
        while (end > start && (static_cast<unsigned char>(line.at(end)) & 0xC0) == 0x80)
            --end;
        out.append(line.constData() + start, end - start);
        out += kCrLf;
        out += ' ';
        start = end;
        room = kFoldOctets - 1;
    }
    out.append(line.constData() + start, line.size() - start);
    out += kCrLf;
}

void Put(QByteArray& out, const QString& nameAndParams, const QString& value) {
    AppendFolded(out, (nameAndParams + QLatin1Char(':') + value).toUtf8());
}

void PutText(QByteArray& out, const QString& nameAndParams, const QString& text) {
    if (!text.isEmpty())
        Put(out, nameAndParams, Escape(text));
}

void PutAddress(QByteArray& out, const QString& type, const QString& street, const QString& city,
                const QString& province, const QString& postcode, const QString& country) {
    if (street.isEmpty() && city.isEmpty() && province.isEmpty() && postcode.isEmpty() && country.isEmpty())
        return;
    const QStringList parts = {QString(),        QString(),        Escape(street), Escape(city),
                               Escape(province), Escape(postcode), Escape(country)};
    Put(out, QStringLiteral("ADR;TYPE=") + type, parts.join(QLatin1Char(';')));
}

QString GenderText(const QString& sex) {
    if (sex == QStringLiteral("男"))
        return QStringLiteral("Male");
    if (sex == QStringLiteral("女"))
        return QStringLiteral("Female");
    return Escape(sex);
}

// Whether the standard property gives the field back exactly as it is stored.
bool NeedsExactCopy(QLatin1String column, const QString& text) {
    if (column == QLatin1String("sex") && !text.isEmpty() && text != QStringLiteral("男") &&
        text != QStringLiteral("女"))
        return true; // a reader turns "M", "female" and the like into 男 and 女
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || IsUnwritable(c))
            return true;
    }
    return false;
}

void PutExactCopy(QByteArray& out, QLatin1String column, const QString& text) {
    if (NeedsExactCopy(column, text))
        Put(out, kExactProperty + QStringLiteral(";TYPE=") + column + QStringLiteral(";ENCODING=b"),
            QString::fromLatin1(text.toUtf8().toBase64()));
}

// ---- reading ----

struct Property {
    QString name;        // upper case, without a group prefix
    QSet<QString> types; // lower case
    QByteArray rawValue; // as in the file, after unfolding
    QByteArray charset;  // empty: UTF-8
    bool quotedPrintable = false;
    bool binary = false;
    bool uri = false; // VALUE=uri: a telephone number then comes as "tel:..."
};

QByteArray DecodeQuotedPrintable(const QByteArray& value) {
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '=' && i + 2 < value.size()) {
            bool ok = false;
            const int byte = QByteArrayView(value).sliced(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += static_cast<char>(byte);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Splits at `separator` outside double quotes.
QList<QByteArray> SplitOutsideQuotes(QByteArrayView text, char separator) {
    QList<QByteArray> parts;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            parts.append(text.sliced(start, i - start).toByteArray());
            start = i + 1;
        }
    }
    parts.append(text.sliced(start).toByteArray());
    return parts;
}

std::optional<Property> ParseLine(const QByteArray& line) {
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == '"')
            quoted = !quoted;
        else if (line.at(i) == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return std::nullopt;
    Property property;
    property.rawValue = line.mid(colon + 1);
    const QList<QByteArray> head = SplitOutsideQuotes(QByteArrayView(line).first(colon), ';');
    QByteArray name = head.first().trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1);
    if (name.isEmpty())
        return std::nullopt;
    property.name = QString::fromLatin1(name);
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray parameter = head.at(i).trimmed();
        const qsizetype equals = parameter.indexOf('=');
        const QByteArray key = equals < 0 ? QByteArray("TYPE") : parameter.left(equals).trimmed().toUpper();
        QByteArray value = equals < 0 ? parameter : parameter.mid(equals + 1).trimmed();
        value.replace('"', QByteArray());
        const QByteArray upper = value.toUpper();
        if (key == "ENCODING" || upper == "QUOTED-PRINTABLE" || upper == "BASE64") {
            if (upper == "QUOTED-PRINTABLE")
                property.quotedPrintable = true;
            else if (upper == "B" || upper == "BASE64")
                property.binary = true;
        } else if (key == "VALUE") {
            property.uri = upper == "URI";
        } else if (key == "CHARSET") {
            property.charset = value;
        } else if (key == "TYPE") {
            for (const QByteArray& type : value.split(','))
                property.types.insert(QString::fromLatin1(type.trimmed().toLower()));
        }
    }
    return property;
}

// A decoder that keeps a U+FEFF at the start of a value: it is part of the text, not a byte-order mark.
std::optional<QString> Decode(QStringDecoder decoder, const QByteArray& bytes) {
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> DecodeText(const QByteArray& bytes, const QByteArray& charset) {
    constexpr auto kKeepMark = QStringDecoder::Flag::ConvertInitialBom;
    if (!charset.isEmpty() && charset.toUpper() != "UTF-8")
        return Decode(QStringDecoder(charset.constData(), kKeepMark), bytes);
    if (std::optional<QString> text = Decode(QStringDecoder(QStringDecoder::Utf8, kKeepMark), bytes))
        return text;
    // Older Chinese phones write their own code page without naming it.
    return Decode(QStringDecoder("GB18030", kKeepMark), bytes);
}

// Splits at unescaped `separator` (none when null) and undoes the escapes of each part. Runs of plain
// characters are copied whole.
QStringList SplitValue(const QString& value, std::optional<QChar> separator) {
    QStringList parts;
    QString current;
    const QChar* text = value.constData();
    const qsizetype size = value.size();
    qsizetype plain = 0; // where the run not copied yet begins
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\') && i + 1 < size) {
            current.append(text + plain, i - plain);
            const QChar next = text[++i];
            if (next == QLatin1Char('n') || next == QLatin1Char('N'))
                current += QLatin1Char('\n');
            else if (next == QLatin1Char('\\') || next == QLatin1Char(',') || next == QLatin1Char(';') ||
                     next == QLatin1Char(':'))
                current += next;
            else {
                current += c;
                current += next;
            }
            plain = i + 1;
        } else if (separator && c == *separator) {
            current.append(text + plain, i - plain);
            parts.append(current);
            current.clear();
            plain = i + 1;
        }
    }
    current.append(text + plain, size - plain);
    parts.append(current);
    return parts;
}

QString Unescape(const QString& value) {
    return SplitValue(value, std::nullopt).constFirst();
}

// Adds a value to a field; a second value of the same kind is kept beside the first, not dropped. Appended
// in place, so a card with many values of one kind takes time in proportion to them.
void Fill(QString& field, const QString& value, QLatin1String separator = QLatin1String(", ")) {
    if (value.isEmpty())
        return;
    if (!field.isEmpty())
        field += separator;
    field += value;
}

QString SexFromGender(const QString& value) {
    const QString upper = value.trimmed().toUpper();
    if (upper == QStringLiteral("M") || upper == QStringLiteral("MALE") || value == QStringLiteral("男"))
        return QStringLiteral("男");
    if (upper == QStringLiteral("F") || upper == QStringLiteral("FEMALE") || value == QStringLiteral("女"))
        return QStringLiteral("女");
    return value;
}

std::optional<QDate> BirthdayFromText(const QString& text) {
    QString day = text.trimmed();
    if (const qsizetype t = day.indexOf(QLatin1Char('T')); t >= 0)
        day = day.left(t);
    QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    if (!date.isValid())
        return std::nullopt; // "--0517" and the like carry no year: there is no day to store
    return date;
}

// One card's content lines into a contact; none when a line cannot be read.
std::optional<cPersonFields> ReadCard(const QList<QByteArray>& lines) {
    cPersonFields person;
    QString formattedName;
    QString structuredName;
    QStringList tags;
    bool hasTags = false;
    QHash<QString, QString> exact; // lower-case column -> text
    for (const QByteArray& line : lines) {
        const std::optional<Property> property = ParseLine(line);
        if (!property)
            return std::nullopt;
        const QString& name = property->name;
        const QSet<QString>& types = property->types;
        if (name == kExactProperty) {
            const auto decoded = QByteArray::fromBase64Encoding(property->rawValue.trimmed(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            const std::optional<QString> text =
                decoded
                    ? Decode(QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom),
                             *decoded)
                    : std::nullopt;
            if (!text || types.size() != 1)
                return std::nullopt;
            exact.insert(*types.begin(), *text);
            continue;
        }
        if (property->binary)
            continue;
        const QByteArray bytes =
            property->quotedPrintable ? DecodeQuotedPrintable(property->rawValue) : property->rawValue;
        const std::optional<QString> decoded = DecodeText(bytes, property->charset);
        if (!decoded)
            return std::nullopt;
        const QString& value = *decoded;
        const bool work = types.contains(QStringLiteral("work"));
        if (name == QStringLiteral("VERSION")) {
            const QString version = value.trimmed();
            if (version != QStringLiteral("2.1") && version != QStringLiteral("3.0") &&
                version != QStringLiteral("4.0"))
                return std::nullopt;
        } else if (name == QStringLiteral("FN")) {
            formattedName = Unescape(value);
        } else if (name == QStringLiteral("N")) {
            const QStringList parts = SplitValue(value, QLatin1Char(';'));
            const QString family = parts.value(0);
            const QString given = parts.value(1);
            // Chinese names run family name first, without a space; Western ones given name first.
            bool latin = true;
            for (const QChar c : family + given)
                latin = latin && c.unicode() < 0x2E80;
            structuredName =
                latin ? QStringList({given, family}).join(QLatin1Char(' ')).trimmed() : family + given;
        } else if (name == QStringLiteral("X-GENDER") || name == QStringLiteral("GENDER")) {
            person.sex = SexFromGender(SplitValue(value, QLatin1Char(';')).value(0));
        } else if (name == QStringLiteral("BDAY")) {
            person.birthday = BirthdayFromText(Unescape(value));
        } else if (name == QStringLiteral("UID")) {
            // A 4.0 card may give its UID as a URI ("urn:uuid:..."): kept whole, it is only compared.
            person.uid = Unescape(value).trimmed();
        } else if (name == QStringLiteral("X-QUILLON-GROUP")) {
            person.subjection = Unescape(value);
        } else if (name == QStringLiteral("CATEGORIES")) {
            hasTags = true;
            for (const QString& tag : SplitValue(value, QLatin1Char(',')))
                if (!tag.isEmpty())
                    tags.append(tag);
        } else if (name == QStringLiteral("TEL")) {
            QString number = Unescape(value);
            if (property->uri && number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            const bool mobile =
                types.contains(QStringLiteral("cell")) || types.contains(QStringLiteral("mobile"));
            if (types.contains(QStringLiteral("fax")))
                Fill(person.fax, number);
            else if (mobile)
                Fill(work ? person.commobilePhone : person.mobilePhone, number);
            else if (work)
                Fill(person.comfixedPhone, number);
            else if (types.contains(QStringLiteral("home")) || types.contains(QStringLiteral("voice")))
                Fill(person.fixedPhone, number);
            else
                Fill(person.mobilePhone, number); // phones write their one number without a kind
        } else if (name == QStringLiteral("EMAIL")) {
            Fill(work ? person.comEMail : person.EMail, Unescape(value));
        } else if (name == QStringLiteral("URL")) {
            Fill(work ? person.comhomepage : person.homepage, Unescape(value));
        } else if (name == QStringLiteral("ADR")) {
            const QStringList parts = SplitValue(value, QLatin1Char(';'));
            QStringList street;
            for (int i = 0; i < 3; ++i)
                if (!parts.value(i).isEmpty())
                    street.append(parts.value(i));
            const QLatin1String newline("\n");
            Fill(work ? person.comaddress : person.address, street.join(QLatin1Char(' ')), newline);
            Fill(work ? person.comcity : person.city, parts.value(3));
            Fill(work ? person.comprovince : person.province, parts.value(4));
            Fill(work ? person.compostcode : person.postcode, parts.value(5));
            Fill(work ? person.comcountry : person.country, parts.value(6));
        } else if (name == QStringLiteral("ORG")) {
            QStringList parts = SplitValue(value, QLatin1Char(';'));
            parts.removeAll(QString());
            Fill(person.company, parts.join(QLatin1Char(' ')));
        } else if (name == QStringLiteral("TITLE")) {
            Fill(person.Position, Unescape(value));
        } else if (name == QStringLiteral("X-QQ")) {
            Fill(person.QQ, Unescape(value));
        } else if (name == QStringLiteral("X-MSN")) {
            Fill(person.MSN, Unescape(value));
        } else if (name == QStringLiteral("X-ICQ")) {
            Fill(person.ICQ, Unescape(value));
        } else if (name == QStringLiteral("NOTE")) {
            Fill(person.memorandum, Unescape(value), QLatin1String("\n"));
        }
    }
    person.personName = formattedName.isEmpty() ? structuredName : formattedName;
    // A card that names its tags, even none, has them; one that does not leaves them unset.
    if (hasTags)
        person.thetag = tags.join(QLatin1Char(' '));
    // The exact copies this program wrote win over what the standard properties gave.
    for (const TextField& field : kTextFields) {
        const auto found = exact.constFind(QString(field.column).toLower());
        if (found != exact.cend())
            person.*field.member = *found;
    }
    if (const auto found = exact.constFind(QString(kTagColumn)); found != exact.cend())
        person.thetag = *found;
    return person;
}

bool LooksBinary(const QByteArray& data) {
    for (const char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n' && byte != 0x0C && byte != 0x1B)
            return true;
    }
    return false;
}

// True when the content line is `word` (ASCII, upper case) apart from blanks around it and letter case;
// looks at the line in place.
bool IsLine(const QByteArray& line, QByteArrayView word) {
    const QByteArrayView content = QByteArrayView(line).trimmed();
    return content.size() == word.size() && qstrnicmp(content.data(), word.data(), word.size()) == 0;
}

// Physical lines into content lines as they come: a line starting with a space or tab continues the one
// before; in vCard 2.1 a quoted-printable value ending in "=" continues on the next line. Every byte is
// looked at a bounded number of times, however long the line.
class Unfolder {
public:
    // One physical line without its line feed; a content line it ends goes to `done`.
    template <class Done> void Feed(QByteArrayView line, Done&& done) {
        if (line.endsWith('\r'))
            line.chop(1);
        const bool folded = !line.isEmpty() && (line.front() == ' ' || line.front() == '\t');
        if (open_ && (softBreak_ || folded)) {
            if (softBreak_) {
                current_.chop(1);
                Append(line);
            } else {
                Append(line.sliced(1));
            }
        } else {
            Finish(done);
            open_ = true;
            current_.clear();
            colon_ = -1;
            quotedPrintable_ = false;
            Append(line);
        }
        softBreak_ = colon_ > 0 && current_.endsWith('=') && quotedPrintable_;
    }

    template <class Done> void Finish(Done&& done) {
        if (open_)
            done(current_);
        open_ = false;
    }

private:
    void Append(QByteArrayView part) {
        const qsizetype before = current_.size();
        current_.append(part);
        // Only the new part is searched for the colon, and the name before it is read once.
        if (colon_ < 0) {
            const qsizetype found = part.indexOf(':');
            if (found >= 0) {
                colon_ = before + found;
                quotedPrintable_ =
                    colon_ > 0 && current_.first(colon_).toUpper().contains("QUOTED-PRINTABLE");
            }
        }
    }

    QByteArray current_;
    bool open_ = false;
    qsizetype colon_ = -1;
    bool quotedPrintable_ = false;
    bool softBreak_ = false;
};

// Parsing reports every so many bytes, and takes the import from 10 % to 50 %.
constexpr qsizetype kReportEveryBytes = qsizetype{256} * 1024;
constexpr int kReadDone = 100;
constexpr int kParseDone = 500;
} // namespace

cPersonFields PersonFromRecord(const QSqlRecord& record) {
    const auto text = [&record](const char* column) {
        return NullToText(record.value(QLatin1String(column)));
    };
    cPersonFields person;
    person.personName = text("personName");
    person.sex = text("sex");
    if (const QString birthday = text("birthday"); !birthday.isEmpty())
        person.birthday = QDate::fromString(birthday.left(10), QStringLiteral("yyyy-MM-dd"));
    person.subjection = text("subjection");
    if (!record.value(QStringLiteral("thetag")).isNull())
        person.thetag = text("thetag");
    person.mobilePhone = text("mobilePhone");
    person.fixedPhone = text("fixedPhone");
    person.EMail = text("EMail");
    person.address = text("address");
    person.city = text("city");
    person.province = text("province");
    person.postcode = text("postcode");
    person.country = text("country");
    person.ICQ = text("ICQ");
    person.MSN = text("MSN");
    person.QQ = text("QQ");
    person.homepage = text("homepage");
    person.company = text("company");
    person.Position = text("Position");
    person.fax = text("fax");
    person.comfixedPhone = text("comfixedPhone");
    person.commobilePhone = text("commobilePhone");
    person.comEMail = text("comEMail");
    person.comhomepage = text("comhomepage");
    person.comaddress = text("comaddress");
    person.comcity = text("comcity");
    person.comprovince = text("comprovince");
    person.compostcode = text("compostcode");
    person.comcountry = text("comcountry");
    person.memorandum = text("memorandum");
    return person;
}

QByteArray WriteVCards(const QList<cPersonFields>& contacts) {
    QByteArray out;
    for (const cPersonFields& p : contacts) {
        out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
        PutText(out, QStringLiteral("UID"), p.uid);
        Put(out, QStringLiteral("N"), Escape(p.personName) + QStringLiteral(";;;;"));
        Put(out, QStringLiteral("FN"), Escape(p.personName));
        if (!p.sex.isEmpty())
            Put(out, QStringLiteral("X-GENDER"), GenderText(p.sex));
        if (p.birthday && p.birthday->isValid())
            Put(out, QStringLiteral("BDAY"), p.birthday->toString(QStringLiteral("yyyy-MM-dd")));
        PutText(out, QStringLiteral("X-QUILLON-GROUP"), p.subjection);
        if (p.thetag) {
            QStringList tags;
            for (const QString& tag : p.thetag->split(QLatin1Char(' '), Qt::SkipEmptyParts))
                tags.append(Escape(tag));
            // Set but empty (the editor saved no tags) is written too, so it comes back set.
            Put(out, QStringLiteral("CATEGORIES"), tags.join(QLatin1Char(',')));
        }
        PutText(out, QStringLiteral("TEL;TYPE=CELL"), p.mobilePhone);
        PutText(out, QStringLiteral("TEL;TYPE=HOME,VOICE"), p.fixedPhone);
        PutText(out, QStringLiteral("TEL;TYPE=WORK,VOICE"), p.comfixedPhone);
        PutText(out, QStringLiteral("TEL;TYPE=WORK,CELL"), p.commobilePhone);
        PutText(out, QStringLiteral("TEL;TYPE=WORK,FAX"), p.fax);
        PutText(out, QStringLiteral("EMAIL;TYPE=INTERNET,HOME"), p.EMail);
        PutText(out, QStringLiteral("EMAIL;TYPE=INTERNET,WORK"), p.comEMail);
        PutText(out, QStringLiteral("URL;TYPE=HOME"), p.homepage);
        PutText(out, QStringLiteral("URL;TYPE=WORK"), p.comhomepage);
        PutAddress(out, QStringLiteral("HOME"), p.address, p.city, p.province, p.postcode, p.country);
        PutAddress(out, QStringLiteral("WORK"), p.comaddress, p.comcity, p.comprovince, p.compostcode,
                   p.comcountry);
        PutText(out, QStringLiteral("ORG"), p.company);
        PutText(out, QStringLiteral("TITLE"), p.Position);
        PutText(out, QStringLiteral("X-QQ"), p.QQ);
        PutText(out, QStringLiteral("X-MSN"), p.MSN);
        PutText(out, QStringLiteral("X-ICQ"), p.ICQ);
        PutText(out, QStringLiteral("NOTE"), p.memorandum);
        for (const TextField& field : kTextFields)
            PutExactCopy(out, field.column, p.*field.member);
        if (p.thetag)
            PutExactCopy(out, kTagColumn, *p.thetag);
        out += "END:VCARD\r\n";
    }
    return out;
}

VCardReadResult ReadVCards(const QByteArray& contents, const ImportProgress& progress) {
    VCardReadResult result;
    QByteArray data = contents;
    // Some mail programs write UTF-16 with a byte-order mark; a UTF-8 mark is dropped as well.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = utf16(QByteArrayView(data).sliced(2));
        if (!utf16.hasError())
            data = text.toUtf8();
    } else if (data.startsWith("\xEF\xBB\xBF")) {
        data.remove(0, 3);
    }
    if (data.trimmed().isEmpty()) {
        result.error = QStringLiteral("文件是空的，没有可以导入的联系人。");
        return result;
    }
    if (data.size() > kMaxVCardFileBytes) {
        result.error =
            QStringLiteral("文件太大（超过 %1 MB），不是联系人名片文件。").arg(kMaxVCardFileBytes >> 20);
        return result;
    }
    if (LooksBinary(data)) {
        result.error = QStringLiteral("这不是 vCard 联系人文件：文件里是二进制数据。");
        return result;
    }

    // The cards written in capitals, counted in one quick search: the list is made that large once rather
    // than moved again and again as it grows.
    result.contacts.reserve(data.count("END:VCARD"));
    // One pass: physical lines into content lines, content lines into cards, each card read as it closes.
    // A card inside a card (a 2.1 AGENT) belongs to the outer one and is passed over.
    QList<QByteArray> current;
    int depth = 0;
    const auto take = [&](const QByteArray& line) {
        if (IsLine(line, "BEGIN:VCARD")) {
            if (depth++ == 0)
                current.clear();
            return;
        }
        if (IsLine(line, "END:VCARD") && depth > 0) {
            if (--depth == 0) {
                if (std::optional<cPersonFields> person = ReadCard(current))
                    result.contacts.append(std::move(*person));
                else
                    ++result.skipped;
                current.clear();
            }
            return;
        }
        if (depth == 1 && !QByteArrayView(line).trimmed().isEmpty())
            current.append(line);
    };
    Unfolder unfolder;
    qsizetype start = 0;
    qsizetype reported = 0;
    const qsizetype size = data.size();
    while (start <= size) {
        const char* feed =
            static_cast<const char*>(std::memchr(data.constData() + start, '\n', size - start));
        const qsizetype end = feed ? feed - data.constData() : size;
        unfolder.Feed(QByteArrayView(data).sliced(start, end - start), take);
        start = end + 1;
        if (progress && start - reported >= kReportEveryBytes) {
            reported = start;
            if (!progress(kReadDone + int((kParseDone - kReadDone) * qint64(std::min(start, size)) / size),
                          ImportStep::Parsing)) {
                result = VCardReadResult();
                result.canceled = true;
                return result;
            }
        }
    }
    unfolder.Finish(take);
    if (depth > 0) {
        result = VCardReadResult();
        result.error = QStringLiteral("文件不完整：最后一张名片没有结尾（END:VCARD），可能只复制了一部分。");
        return result;
    }
    if (result.contacts.isEmpty() && result.skipped == 0) {
        result.error = QStringLiteral("文件里没有找到联系人名片（BEGIN:VCARD）。");
        return result;
    }
    return result;
}

bool ExportVCardFile(const QString& path, const QList<cPersonFields>& contacts, QString* error) {
    return SaveFileAtomically(path, WriteVCards(contacts), error);
}

namespace {
// A connection of the import's own to the database file, closed however the import ends.
class ImportConnection {
public:
    ImportConnection() = default;
    ~ImportConnection() {
        for (sqlite3_stmt* statement : statements_)
            sqlite3_finalize(statement);
        if (inTransaction_)
            sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
    ImportConnection(const ImportConnection&) = delete;
    ImportConnection& operator=(const ImportConnection&) = delete;

    // Opens the file that exists (never creates one), waiting for the shared connection's writes as it does
    // but giving up at once when the import is canceled.
    bool Open(const QString& path, const ImportProgress& progress) {
        progress_ = &progress;
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_handler(db_, &ImportConnection::Busy, this);
        return Exec("pragma synchronous = full");
    }

    bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Takes the write lock at once: no other connection can store a contact until the commit, so the
    // identifiers read here stay free.
    bool Begin() {
        inTransaction_ = Exec("begin immediate");
        return inTransaction_;
    }
    bool Commit() {
        if (!Exec("commit"))
            return false;
        inTransaction_ = false;
        return true;
    }

    sqlite3_stmt* Prepare(const QString& sql) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        statements_.append(statement);
        return statement;
    }

    sqlite3* Handle() const { return db_; }
    QString Error() const {
        return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("数据库无法打开。");
    }
    bool Canceled() const { return canceled_; }

private:
    static int Busy(void* self, int) {
        auto* connection = static_cast<ImportConnection*>(self);
        if ((*connection->progress_) && !(*connection->progress_)(kParseDone, ImportStep::Storing)) {
            connection->canceled_ = true;
            return 0;
        }
        if (connection->waitedMs_ >= kWaitMs)
            return 0;
        sqlite3_sleep(kStepMs);
        connection->waitedMs_ += kStepMs;
        return 1;
    }
    static constexpr int kStepMs = 20;
    static constexpr int kWaitMs = 30000;

    sqlite3* db_ = nullptr;
    const ImportProgress* progress_ = nullptr;
    QList<sqlite3_stmt*> statements_;
    bool inTransaction_ = false;
    bool canceled_ = false;
    int waitedMs_ = 0;
};

// The tag text as CountTags leaves it: single spaces between the tags, none at the ends.
QString NormalizedTags(const QString& text) {
    return TrimOrdinarySpaces(text).split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

// The phones and mails of a contact a card without UID is recognised by: phones without the spaces and
// dashes they are written with, mails without regard to case.
QSet<QString> Reachable(const QStringList& phones, const QStringList& mails) {
    QSet<QString> found;
    for (QString phone : phones) {
        phone.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
        if (!phone.isEmpty())
            found.insert(QStringLiteral("tel:") + phone);
    }
    for (const QString& mail : mails) {
        if (!mail.trimmed().isEmpty())
            found.insert(QStringLiteral("mail:") + mail.trimmed().toLower());
    }
    return found;
}

QSet<QString> Reachable(const cPersonFields& p) {
    return Reachable({p.mobilePhone, p.fixedPhone, p.comfixedPhone, p.commobilePhone}, {p.EMail, p.comEMail});
}

// Steps a statement that returns rows, handing each to `row`; false on an error.
template <class Row> bool Rows(sqlite3_stmt* statement, Row&& row) {
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        row();
    sqlite3_reset(statement);
    return step == SQLITE_DONE;
}

// Stores the contacts and counts their tags in one transaction on a connection of its own. A card whose UID
// a contact is known by updates that contact; a card without UID whose name and a phone or a mail are a
// stored contact's is passed over; every other card is a new contact.
void Store(QList<cPersonFields>& contacts, const ImportProgress& progress, VCardImportResult* result) {
    const auto fail = [result](const QString& error) { result->error = error; };
    ImportConnection connection;
    if (!connection.Open(DatabasePath(), progress))
        return fail(QStringLiteral("无法打开数据库：%1").arg(connection.Error()));
    if (!connection.Begin()) {
        if (connection.Canceled()) {
            result->canceled = true;
            return;
        }
        return fail(connection.Error());
    }
    QString idError;
    const std::optional<QString> largest = LargestStoredID(
        QStringLiteral("bus_person"), QStringLiteral("personID"), connection.Handle(), &idError);
    if (!largest)
        return fail(idError);
    const QStringList ids = GetNewIDsAfter(int(contacts.size()), *largest);

    QStringList names = {QStringLiteral("personID")};
    for (const auto& column : NewPersonColumns(cPersonFields()))
        names.append(column.first);
    QStringList marks;
    marks.fill(QStringLiteral("?"), names.size());
    sqlite3_stmt* insert =
        connection.Prepare(QStringLiteral("insert into bus_person (%1) values (%2)")
                               .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    sqlite3_stmt* count = connection.Prepare(
        QStringLiteral("insert into bus_tag (tag_name, tag_count) values (?, ?) "
                       "on conflict (tag_name) do update set tag_count = tag_count + excluded.tag_count"));
    // A tag an updated contact brings is added when it is new and otherwise left, as the editor does.
    sqlite3_stmt* known = connection.Prepare(QStringLiteral(
        "insert into bus_tag (tag_name, tag_count) values (?, 1) on conflict (tag_name) do nothing"));
    sqlite3_stmt* byUid = connection.Prepare(
        QStringLiteral("select c.personID from tContactUid c join bus_person p on p.personID = c.personID "
                       "where c.UID = ?"));
    sqlite3_stmt* link = connection.Prepare(
        QStringLiteral("insert or replace into tContactUid (UID, personID) values (?, ?)"));
    sqlite3_stmt* byName = connection.Prepare(
        QStringLiteral("select mobilePhone, fixedPhone, comfixedPhone, commobilePhone, EMail, comEMail "
                       "from bus_person where personName = ?"));
    if (!insert || !count || !known || !byUid || !link || !byName)
        return fail(connection.Error());
    // An update rewrites the columns the card sets; each set of them is prepared once.
    QHash<QString, sqlite3_stmt*> updates;

    // The tag counts, each tag once, in the order first met: as many adds to it as it occurs in new contacts.
    QStringList tagOrder;
    QHash<QString, qint64> tagCounts;
    QStringList updatedTags;
    constexpr int kReportEveryRows = 512;
    qsizetype nextId = 0;
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        cPersonFields& person = contacts[i];
        if (person.thetag)
            person.thetag = NormalizedTags(*person.thetag);

        QString existing;
        if (!person.uid.isEmpty()) {
            if (!BindStatementValue(byUid, 1, person.uid) ||
                !Rows(byUid, [&] { existing = ColumnText(ColumnBytes(byUid, 0)); }))
                return fail(connection.Error());
        } else {
            const QSet<QString> reachable = Reachable(person);
            bool same = false;
            if (!reachable.isEmpty() &&
                (!BindStatementValue(byName, 1, person.personName) || !Rows(byName, [&] {
                    QStringList columns;
                    for (int c = 0; c < 6; ++c)
                        columns.append(ColumnText(ColumnBytes(byName, c)));
                    same = same || Reachable(columns.mid(0, 4), columns.mid(4)).intersects(reachable);
                })))
                return fail(connection.Error());
            if (same) {
                ++result->known;
                continue;
            }
        }

        if (!existing.isEmpty()) {
            QList<QPair<QString, QVariant>> columns = UpdatedPersonColumns(person);
            // A card from elsewhere has no group: the one given here stays.
            if (person.subjection.isEmpty())
                columns.removeIf(
                    [](const auto& column) { return column.first == QLatin1String("subjection"); });
            QStringList assignments;
            for (const auto& column : std::as_const(columns))
                assignments.append(column.first + QStringLiteral(" = ?"));
            const QString key = assignments.join(QStringLiteral(", "));
            sqlite3_stmt*& update = updates[key];
            if (!update)
                update = connection.Prepare(
                    QStringLiteral("update bus_person set %1 where personID = ?").arg(key));
            bool bound = update != nullptr;
            for (int c = 0; c < columns.size() && bound; ++c)
                bound = BindStatementValue(update, c + 1, columns.at(c).second);
            if (!bound || !BindStatementValue(update, int(columns.size()) + 1, existing) ||
                sqlite3_step(update) != SQLITE_DONE)
                return fail(connection.Error());
            sqlite3_reset(update);
            if (person.thetag)
                updatedTags.append(person.thetag->split(QLatin1Char(' '), Qt::SkipEmptyParts));
            ++result->updated;
        } else {
            const QString& id = ids.at(nextId++);
            const QList<QPair<QString, QVariant>> columns = NewPersonColumns(person);
            bool bound = BindStatementValue(insert, 1, id);
            for (int c = 0; c < columns.size() && bound; ++c)
                bound = BindStatementValue(insert, c + 2, columns.at(c).second);
            if (!bound || sqlite3_step(insert) != SQLITE_DONE)
                return fail(connection.Error());
            sqlite3_reset(insert);
            if (!person.uid.isEmpty()) {
                if (!BindStatementValue(link, 1, person.uid) || !BindStatementValue(link, 2, id) ||
                    sqlite3_step(link) != SQLITE_DONE)
                    return fail(connection.Error());
                sqlite3_reset(link);
            }
            if (person.thetag) {
                for (const QString& tag : person.thetag->split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    if (tagCounts[tag]++ == 0)
                        tagOrder.append(tag);
                }
            }
            ++result->added;
        }
        if (progress && (i + 1) % kReportEveryRows == 0 &&
            !progress(kParseDone + int((1000 - kParseDone) * (i + 1) / contacts.size()),
                      ImportStep::Storing)) {
            result->canceled = true;
            return;
        }
    }
    for (const QString& tag : std::as_const(tagOrder)) {
        if (!BindStatementValue(count, 1, tag) || !BindStatementValue(count, 2, tagCounts.value(tag)) ||
            sqlite3_step(count) != SQLITE_DONE)
            return fail(connection.Error());
        sqlite3_reset(count);
    }
    for (const QString& tag : std::as_const(updatedTags)) {
        if (!BindStatementValue(known, 1, tag) || sqlite3_step(known) != SQLITE_DONE)
            return fail(connection.Error());
        sqlite3_reset(known);
    }
    // The last word before the commit: after it the contacts are there.
    if (progress && !progress(1000, ImportStep::Storing)) {
        result->canceled = true;
        return;
    }
    if (!connection.Commit())
        return fail(connection.Error());
}
} // namespace

VCardImportResult ImportVCardFile(const QString& path, const ImportProgress& progress) {
    VCardImportResult result;
    const qint64 expected = std::max<qint64>(1, QFileInfo(path).size()); // for the progress only
    QString error;
    const std::optional<QByteArray> bytes =
        ReadRegularFile(path, kMaxVCardFileBytes, &error, [&progress, expected](qint64 read) {
            return !progress ||
                   progress(int(kReadDone * std::min(read, expected) / expected), ImportStep::Reading);
        });
    if (!bytes) {
        if (!error.isEmpty())
            result.error =
                QStringLiteral("无法打开文件“%1”：%2。").arg(QDir::toNativeSeparators(path), error);
        result.canceled = error.isEmpty();
        return result;
    }
    VCardReadResult read = ReadVCards(*bytes, progress);
    if (read.canceled || !read.error.isEmpty()) {
        result.error = read.error;
        result.canceled = read.canceled;
        return result;
    }
    result.skipped = read.skipped;
    Store(read.contacts, progress, &result);
    if (!result.error.isEmpty() || result.canceled) {
        result.added = 0;
        result.updated = 0;
        result.known = 0;
        result.skipped = 0;
    }
    return result;
}
