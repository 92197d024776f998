#pragma once

#include "sync/SyncEngine.h"

#include <QString>

#include <memory>
#include <optional>

class ISyncItems;

// What the user chose for a conflict in the window "同步冲突".
enum class ConflictChoice {
    KeepLocal,  // "保留本机": this machine's version replaces the server's, the copy goes
    KeepServer, // "保留服务器": the copy of this machine's version goes
    KeepBoth,   // "两者都保留": both stay as they are
};

// The local side that holds a conflict's items.
std::unique_ptr<ISyncItems> ConflictItems(const SyncConflict& conflict);

struct ConflictVersions {
    QString server; // the item as the server had it (now stored under its UID)
    QString local;  // this machine's version (kept as the copy); empty when it is gone
};
// Both versions as text, for the window to show side by side. None with the reason.
std::optional<ConflictVersions> ReadConflictVersions(const SyncConflict& conflict, QString* error);

// Carries out the choice here; the next sync takes it to the server. False with the reason.
bool ResolveConflict(const SyncConflict& conflict, ConflictChoice choice, QString* error);
