#pragma once

#include "store/Database.h"

#include <QString>

#include <optional>

// The tag counts of the contacts (table bus_tag): one row per tag name ever saved, with a use count that
// never decreases. Saving a new contact counts every tag occurrence in it; saving an existing contact
// only adds the tags not known yet, each with the count 1.

// Normalises the tag text typed for one contact and counts each tag (CountTag with the same flag).
// Tags are separated by the ordinary space only: a tab or an ideographic space stays inside its tag.
// The result has the tags in the order typed, joined by single spaces, without spaces at either end;
// a tag typed twice stays twice and is counted twice. Text of spaces only gives the empty text and
// counts nothing. On a database error returns none with the description in `error`; tags counted
// before the error stay counted.
std::optional<QString> CountTags(const QString& tagText, bool countExisting, QString* error = nullptr);

// Counts one tag: a tag not in bus_tag is added with the count 1; a known tag gets 1 more when
// `countExisting` is set and is left alone otherwise (a null count stays null). False on an error.
bool CountTag(const QString& tagName, bool countExisting, QString* error = nullptr);

// Every bus_tag row (tag_id, tag_name, tag_count), the most used first; equal counts in the order the
// tags were first saved. Through GetRecordSet: on an error its message is shown and the result is none.
std::optional<RecordSet> GetTags();
