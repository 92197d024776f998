#include "contacts/VCard.h"

#include "contacts/Tags.h"
#include "services/ErrorOut.h"
#include "store/AtomicFile.h"
#include "store/Database.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace {
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
constexpr qsizetype kFoldOctets = 75;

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
            // A Windows line end is one line break; so is a lone carriage return.
            escaped += QStringLiteral("\\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else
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
        out += line.mid(start, end - start);
        out += kCrLf;
        out += ' ';
        start = end;
        room = kFoldOctets - 1;
    }
    out += line.mid(start);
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
            const int byte = value.mid(i + 1, 2).toInt(&ok, 16);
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
QList<QByteArray> SplitOutsideQuotes(const QByteArray& text, char separator) {
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.append(current);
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
    const QList<QByteArray> head = SplitOutsideQuotes(line.left(colon), ';');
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

std::optional<QString> DecodeText(const QByteArray& bytes, const QByteArray& charset) {
    if (!charset.isEmpty() && charset.toUpper() != "UTF-8") {
        QStringDecoder decoder(charset.constData());
        if (!decoder.isValid())
            return std::nullopt;
        QString text = decoder(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Older Chinese phones write their own code page without naming it.
    QStringDecoder gb18030("GB18030");
    if (gb18030.isValid()) {
        text = gb18030(bytes);
        if (!gb18030.hasError())
            return text;
    }
    return std::nullopt;
}

// Splits at unescaped `separator` and undoes the escapes of each part.
QStringList SplitValue(const QString& value, QChar separator) {
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value.at(++i);
            if (next == QLatin1Char('n') || next == QLatin1Char('N'))
                current += QLatin1Char('\n');
            else if (next == QLatin1Char('\\') || next == QLatin1Char(',') || next == QLatin1Char(';') ||
                     next == QLatin1Char(':'))
                current += next;
            else {
                current += c;
                current += next;
            }
        } else if (c == separator) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.append(current);
    return parts;
}

QString Unescape(const QString& value) {
    return SplitValue(value, QChar()).join(QString());
}

// Adds a value to a field; a second value of the same kind is kept beside the first, not dropped.
void Fill(QString& field, const QString& value, const QString& separator = QStringLiteral(", ")) {
    if (value.isEmpty())
        return;
    field = field.isEmpty() ? value : field + separator + value;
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
    for (const QByteArray& line : lines) {
        const std::optional<Property> property = ParseLine(line);
        if (!property)
            return std::nullopt;
        if (property->binary)
            continue;
        const QByteArray bytes =
            property->quotedPrintable ? DecodeQuotedPrintable(property->rawValue) : property->rawValue;
        const std::optional<QString> decoded = DecodeText(bytes, property->charset);
        if (!decoded)
            return std::nullopt;
        const QString& value = *decoded;
        const QString& name = property->name;
        const QSet<QString>& types = property->types;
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
        } else if (name == QStringLiteral("X-QUILLON-GROUP")) {
            person.subjection = Unescape(value);
        } else if (name == QStringLiteral("CATEGORIES")) {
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
            const QString newline = QStringLiteral("\n");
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
            Fill(person.memorandum, Unescape(value), QStringLiteral("\n"));
        }
    }
    person.personName = formattedName.isEmpty() ? structuredName : formattedName;
    if (!tags.isEmpty())
        person.thetag = tags.join(QLatin1Char(' '));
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

bool StartsWith(const QByteArray& line, const char* word) {
    return line.trimmed().toUpper() == word;
}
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
            if (!tags.isEmpty())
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
        out += "END:VCARD\r\n";
    }
    return out;
}

VCardReadResult ReadVCards(const QByteArray& contents) {
    VCardReadResult result;
    QByteArray data = contents;
    // Some mail programs write UTF-16 with a byte-order mark; a UTF-8 mark is dropped as well.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = utf16(data.mid(2));
        if (!utf16.hasError())
            data = text.toUtf8();
    } else if (data.startsWith("\xEF\xBB\xBF")) {
        data = data.mid(3);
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

    // Physical lines, then the logical lines: a line starting with a space or tab continues the one
    // before; in vCard 2.1 a quoted-printable value ending in "=" continues on the next line.
    QList<QByteArray> logical;
    bool softBreak = false;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!logical.isEmpty() &&
            (softBreak || (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')))) {
            if (softBreak) {
                logical.last().chop(1);
                logical.last() += line;
            } else {
                logical.last() += line.mid(1);
            }
        } else {
            logical.append(line);
        }
        const QByteArray& last = logical.last();
        const qsizetype colon = last.indexOf(':');
        softBreak =
            colon > 0 && last.endsWith('=') && last.left(colon).toUpper().contains("QUOTED-PRINTABLE");
    }

    QList<QList<QByteArray>> cards;
    QList<QByteArray> current;
    int depth = 0;
    for (const QByteArray& line : logical) {
        // A card inside a card (a 2.1 AGENT) belongs to the outer one and is passed over.
        if (StartsWith(line, "BEGIN:VCARD")) {
            if (depth++ == 0)
                current.clear();
            continue;
        }
        if (StartsWith(line, "END:VCARD") && depth > 0) {
            if (--depth == 0)
                cards.append(current);
            continue;
        }
        if (depth == 1 && !line.trimmed().isEmpty())
            current.append(line);
    }
    if (depth > 0) {
        result.error = QStringLiteral("文件不完整：最后一张名片没有结尾（END:VCARD），可能只复制了一部分。");
        return result;
    }
    if (cards.isEmpty()) {
        result.error = QStringLiteral("文件里没有找到联系人名片（BEGIN:VCARD）。");
        return result;
    }
    for (const QList<QByteArray>& card : cards) {
        if (const std::optional<cPersonFields> person = ReadCard(card))
            result.contacts.append(*person);
        else
            ++result.skipped;
    }
    return result;
}

bool ExportVCardFile(const QString& path, const QList<cPersonFields>& contacts, QString* error) {
    return SaveFileAtomically(path, WriteVCards(contacts), error);
}

VCardImportResult ImportVCardFile(const QString& path) {
    VCardImportResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("无法打开文件：") + file.errorString();
        return result;
    }
    if (file.size() > kMaxVCardFileBytes) {
        result.error =
            QStringLiteral("文件太大（超过 %1 MB），不是联系人名片文件。").arg(kMaxVCardFileBytes >> 20);
        return result;
    }
    VCardReadResult read = ReadVCards(file.readAll());
    if (!read.error.isEmpty()) {
        result.error = read.error;
        return result;
    }
    Transaction transaction;
    if (!transaction.IsOpen()) {
        result.error = ErrorText(gConn().lastError());
        return result;
    }
    for (cPersonFields& person : read.contacts) {
        if (person.thetag) {
            QString tagError;
            const std::optional<QString> tags = CountTags(*person.thetag, true, &tagError);
            if (!tags) {
                result.error = tagError;
                return result;
            }
            if (tags->isEmpty())
                person.thetag.reset();
            else
                person.thetag = *tags;
        }
        QString addError;
        if (cPerson().AddPerson(person, &addError).isEmpty()) {
            result.error = addError;
            return result;
        }
    }
    if (!transaction.Commit()) {
        result.error = ErrorText(gConn().lastError());
        return result;
    }
    result.added = static_cast<int>(read.contacts.size());
    result.skipped = read.skipped;
    return result;
}
