/*
 * Turns the XML of a multistatus answer into plain structures in one forward pass.
 * ParseMultistatus walks the responses, ReadPropstat gathers the properties of one status block,
 * and ReadProperty takes in one property. They share a single reader, so each helper must leave it
 * on the end of the element it was given, or its caller would lose its place. Elements that are
 * not known are skipped whole, which lets servers add their own.
 */
#include "dav/Multistatus.h"

#include "services/ErrorOut.h"

#include <QUrl>
#include <QXmlStreamReader>

const DavProperty* DavResponseEntry::Found(const QString& ns, const QString& name) const {
    const auto it = properties.constFind(ns + QLatin1Char('|') + name);
    if (it == properties.cend() || it->status < 200 || it->status > 299)
        return nullptr;
    return &*it;
}

int StatusCodeOf(const QString& statusLine) {
    // The second word is the code; a line without one, or with something other than a number
    // there, gives 0.
    return statusLine.simplified().section(QLatin1Char(' '), 1, 1).toInt();
}

namespace {
bool Is(const QXmlStreamReader& xml, const QString& ns, QLatin1StringView name) {
    return xml.namespaceUri() == ns && xml.name() == name;
}

// Reads one property element whole; the reader stands on its start and ends on its end.
DavProperty ReadProperty(QXmlStreamReader& xml) {
    DavProperty property;
    // Counts the elements open inside the property, so that its own end tag is the one met at
    // depth 0. For a resourcetype holding collection and calendar, depth goes 0, 1, 0, 1, 0, both
    // names land in children, and the next end tag stops the loop.
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 1)
                property.children.append(xml.name().toString());
            if (Is(xml, kDavNs, QLatin1StringView("href"))) {
                property.hrefs.append(QUrl::fromPercentEncoding(xml.readElementText().trimmed().toUtf8()));
                // readElementText has already consumed the end tag of the href, so the branch for
                // end elements will not count it down.
                --depth;
            } else if (Is(xml, kCalDavNs, QLatin1StringView("comp"))) {
                property.components.append(xml.attributes().value(QStringLiteral("name")).toString());
            }
        } else if (xml.isEndElement()) {
            if (depth == 0)
                break;
            --depth;
        } else if (xml.isCharacters()) {
            property.text += xml.text();
        }
    }
    return property;
}

void ReadPropstat(QXmlStreamReader& xml, DavResponseEntry& entry) {
    // The status may follow the properties it applies to, so they are collected first and stamped
    // once the block has been read. Without a status element they count as 200.
    QList<QPair<QString, DavProperty>> found;
    int status = 200;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDavNs, QLatin1StringView("prop"))) {
            while (xml.readNextStartElement()) {
                const QString key = xml.namespaceUri().toString() + QLatin1Char('|') + xml.name().toString();
                found.append({key, ReadProperty(xml)});
            }
        } else if (Is(xml, kDavNs, QLatin1StringView("status"))) {
            status = StatusCodeOf(xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
    for (auto& [key, property] : found) {
        property.status = status;
        entry.properties.insert(key, property);
    }
}
} // namespace

std::optional<DavMultistatus> ParseMultistatus(const QByteArray& body, QString* error) {
    QXmlStreamReader xml(body);
    DavMultistatus result;
    if (!xml.readNextStartElement() || !Is(xml, kDavNs, QLatin1StringView("multistatus"))) {
        SetError(error, xml.hasError() ? QStringLiteral("服务器的回答不是 XML：%1").arg(xml.errorString())
                                       : QStringLiteral("服务器的回答不是 WebDAV 的 multistatus。"));
        return std::nullopt;
    }
    // readNextStartElement also returns false on a parse error, so these loops simply stop on
    // broken XML. The check for errors after them is what keeps a half-read answer from passing as
    // a short but complete one.
    while (xml.readNextStartElement()) {
        if (Is(xml, kDavNs, QLatin1StringView("response"))) {
            DavResponseEntry entry;
            while (xml.readNextStartElement()) {
                if (Is(xml, kDavNs, QLatin1StringView("href")))
                    entry.href = QUrl::fromPercentEncoding(xml.readElementText().trimmed().toUtf8());
                else if (Is(xml, kDavNs, QLatin1StringView("status")))
                    entry.status = StatusCodeOf(xml.readElementText());
                else if (Is(xml, kDavNs, QLatin1StringView("propstat")))
                    ReadPropstat(xml, entry);
                else
                    xml.skipCurrentElement();
            }
            result.responses.append(entry);
        } else if (Is(xml, kDavNs, QLatin1StringView("sync-token"))) {
            result.syncToken = xml.readElementText().trimmed();
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError()) {
        SetError(error, QStringLiteral("服务器的回答不是完整的 XML：%1（第 %2 行）")
                            .arg(xml.errorString())
                            .arg(xml.lineNumber()));
        return std::nullopt;
    }
    return result;
}
