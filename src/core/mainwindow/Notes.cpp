#include "mainwindow/Notes.h"

#include "services/ProgramFolder.h"
#include "store/AtomicFile.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

cNotes gNotes;

namespace {
const char* const kGbk = "GBK";
const char* const kGb18030 = "GB18030";
// U+FEFF in GB18030. GBK never writes these bytes (0x31 is no GBK trail byte), so they mark a GB18030 file.
const QByteArray kGb18030Mark = QByteArrayLiteral("\x84\x31\x95\x33");
const QString kNoteFileName = QStringLiteral("Note.dat");

// Decodes `bytes` and accepts the result only when encoding it again gives the same bytes, so that
// nothing read is changed by the next save.
bool DecodeExactly(const char* codec, const QByteArray& bytes, QString* text) {
    QStringDecoder decoder(codec, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    if (!decoder.isValid() || decoder.hasError())
        return false;
    QStringEncoder encoder(codec, QStringConverter::Flag::Stateless);
    const QByteArray again = encoder.encode(decoded);
    if (encoder.hasError() || again != bytes)
        return false;
    *text = decoded;
    return true;
}

bool EncodeExactly(const char* codec, const QString& text, QByteArray* bytes) {
    QStringEncoder encoder(codec, QStringConverter::Flag::Stateless);
    const QByteArray encoded = encoder.encode(text);
    if (!encoder.isValid() || encoder.hasError())
        return false;
    QString back;
    if (!DecodeExactly(codec, encoded, &back) || back != text)
        return false;
    *bytes = encoded;
    return true;
}

// Lines end at LF, with or without CR before it; a last line without a break still counts.
QList<QByteArray> SplitLines(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

QString UnusedName(const QString& base) {
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}
} // namespace

QString NoteFilePath() {
    const QString folder = DataFolder();
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (name.compare(kNoteFileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(kNoteFileName);
}

std::optional<QByteArray> EncodeNotes(const QStringList& captions, const char* wideCodec) {
    QString text;
    for (QString caption : captions) {
        caption.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        caption.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        caption.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        text += caption + QLatin1String("\r\n");
    }
    QByteArray bytes;
    if (EncodeExactly(kGbk, text, &bytes))
        return bytes;
    QStringEncoder encoder(wideCodec, QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return std::nullopt;
    // A half surrogate has no form in any encoding; it becomes U+FFFD rather than failing the whole save.
    bytes = encoder.encode(ReplaceLoneSurrogates(text));
    if (encoder.hasError())
        return std::nullopt;
    return kGb18030Mark + bytes;
}

QStringList DecodeNotes(const QByteArray& bytes, bool* whole) {
    QStringList lines;
    const bool marked = bytes.startsWith(kGb18030Mark);
    const QByteArray body = marked ? bytes.mid(kGb18030Mark.size()) : bytes;
    QString text;
    // ASCII reads the same in GBK; a list without Chinese (an empty one too) then loads no converter,
    // which costs a millisecond and ICU's data at every start.
    const bool ascii =
        !marked && std::all_of(body.cbegin(), body.cend(), [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        text = QString::fromLatin1(body);
    if (ascii || (!marked && DecodeExactly(kGbk, body, &text)) || DecodeExactly(kGb18030, body, &text)) {
        // Line feeds never occur inside a GBK or GB18030 character, so the text splits like the bytes.
        const QStringList decoded = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < decoded.size(); ++i) {
            QString line = decoded.at(i);
            if (i == decoded.size() - 1 && line.isEmpty())
                break;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            lines.append(line);
        }
        *whole = true;
        return lines;
    }
    // Damaged: keep the lines up to the first one that reads as neither encoding.
    *whole = false;
    for (const QByteArray& raw : SplitLines(body)) {
        QString line;
        if (!(!marked && DecodeExactly(kGbk, raw, &line)) && !DecodeExactly(kGb18030, raw, &line))
            break;
        lines.append(line);
    }
    return lines;
}

cNotes::Ptr cNotes::Add(const QString& meKey, const QString& caption, bool isShow, const QString& key) {
    auto note = std::make_shared<cNote>();
    note->meKey = meKey;
    note->Caption = caption;
    note->IsShow = isShow;
    return notes_.Add(note, key);
}

bool cNotes::GetNotes() {
    Clear();
    keepOriginal_ = false;
    // Whatever the file held, this list has now seen it: a missing file holds nothing, and one that
    // cannot be read whole is moved aside, not overwritten.
    loaded_ = true;
    const QString path = NoteFilePath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;

    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        keepOriginal_ = true;
        return false;
    }
    QByteArray bytes = file.readAll();
    const bool readWhole = file.error() == QFileDevice::NoError;
    file.close();
    if (!readWhole) {
        // The last line may be cut off by the failed read: keep only the complete ones.
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    }
    bool decodedWhole = false;
    const QStringList lines = DecodeNotes(bytes, &decodedWhole);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString key = QStringLiteral("k%1").arg(i + 1);
        Add(key, lines.at(i), false, key);
    }
    keepOriginal_ = !(readWhole && decodedWhole);
    return !keepOriginal_;
}

bool cNotes::SaveNotes() {
    QStringList captions;
    captions.reserve(Count());
    for (const Ptr& note : notes_)
        captions.append(note->Caption);
    const std::optional<QByteArray> encoded = EncodeNotes(captions, wideCodec_);
    if (!encoded)
        return false;
    const QByteArray& bytes = *encoded;

    const QString path = NoteFilePath();
    if (!loaded_ && (QFileInfo::exists(path) || QFileInfo(path).isSymLink()))
        return false;
    if (keepOriginal_) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink()) {
            // Move rather than copy: it works for a file that cannot be read and for a folder in the way.
            const QString aside = UnusedName(path + QStringLiteral(".unreadable"));
            if (!QDir().rename(path, aside))
                return false;
            preservedFile_ = aside;
        }
        keepOriginal_ = false;
    }

    if (!SaveFileAtomically(path, bytes))
        return false;
    loaded_ = true;
    return true;
}
