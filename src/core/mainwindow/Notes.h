#pragma once

#include "tasks/RecordCollection.h"

#include <QString>

#include <optional>

// One to-do entry.
class cNote {
public:
    QString meKey;       // "k<line>" when read from the note file, "K<row>" when written back from the list
    bool IsShow = false; // false when read from the file, true when written back from the list
    QString Caption;     // the entry's text
};

// The to-do entries in list order, with the note file <data folder>/Note.dat behind them.
//
// The file holds one entry a line, each ended by CR LF, without quoting, header or count. It is written in
// GBK, byte for byte the original format, whenever every character has a GBK form; otherwise (an emoji, a
// rare ideograph) in GB18030 behind the GB18030 byte-order mark, so that no character is lost and the
// reader knows which of the two it reads. Writing replaces the file atomically: a failed save leaves the
// old file as it was.
//
// A file that exists but cannot be read whole (bytes that are neither GBK nor GB18030, a read error, not a
// plain file) is kept: the first save afterwards moves it aside to "Note.dat.unreadable" (or
// "Note.dat.unreadable-2", ...) beside the new file instead of overwriting it.
class cNotes {
public:
    using Ptr = RecordCollection<cNote>::Ptr;
    using const_iterator = RecordCollection<cNote>::const_iterator;

    // `wideCodec` writes the texts that GBK cannot hold; a codec Qt does not have makes such a save fail.
    explicit cNotes(const char* wideCodec = "GB18030") : wideCodec_(wideCodec) {}

    // Makes a record and appends it, under the collection key `key` when that is not empty.
    // Returns nullptr (and adds nothing) when the key is already in use.
    Ptr Add(const QString& meKey, const QString& caption, bool isShow, const QString& key = QString());
    Ptr Item(qsizetype index) const { return notes_.Item(index); } // from 1
    Ptr Item(const QString& key) const { return notes_.Item(key); }
    qsizetype Count() const { return notes_.Count(); }
    bool Remove(qsizetype index) { return notes_.Remove(index); }
    bool Remove(const QString& key) { return notes_.Remove(key); }
    void Clear() { notes_.Clear(); }
    const_iterator begin() const { return notes_.begin(); }
    const_iterator end() const { return notes_.end(); }

    // Empties the list and reads the note file, one record per line ("k<n>" as meKey and key, IsShow
    // false). True when the file was read to its end; false when there is no file or folder, or it cannot
    // be read whole, in which case the entries before the first unreadable line stay.
    bool GetNotes();

    // Writes every Caption, in order, as the note file (created or replaced). A line break inside a
    // caption starts a new line of the file, so its text is kept, as further entries. False when the file
    // cannot be written (no data folder, a read-only folder, no encoder for the texts): the list keeps its
    // texts and the file stays as it was, and the next save tries again. False too, with the file left
    // alone, when there is a note file that this list never read: its entries were never seen, so the
    // list cannot hold them (a to-do list made before start-up read the file would wipe it).
    bool SaveNotes();

    // True once the list holds what the note file holds: GetNotes ran, or SaveNotes wrote it.
    bool IsLoaded() const { return loaded_; }

    // Where the last save put an unreadable original, or the empty text.
    QString PreservedFile() const { return preservedFile_; }

private:
    RecordCollection<cNote> notes_;
    const char* wideCodec_;
    bool keepOriginal_ = false; // the file on disk was not read whole: move it aside before replacing it
    bool loaded_ = false;
    QString preservedFile_;
};

// The note file: Note.dat in the data folder (folder and file name matched without regard to case).
QString NoteFilePath();

// How the note file encodes a list of entries, and how it reads back. Exposed for tests and benchmarks.
// No bytes when the texts need `wideCodec` and Qt cannot encode with it.
std::optional<QByteArray> EncodeNotes(const QStringList& captions, const char* wideCodec = "GB18030");
// The entries of a note file's bytes. `whole` is false when some bytes are neither GBK nor GB18030; the
// entries then stop before the first line that cannot be read.
QStringList DecodeNotes(const QByteArray& bytes, bool* whole);

// The to-do entries of the running program: created and read at start-up, rebuilt from the list whenever
// the list is saved.
extern cNotes gNotes;
