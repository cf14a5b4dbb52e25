// The fields of a record (an account, a host, the options) as one table that
// drives both the reading and the writing of its file, and the load and save
// every record file shares.
#pragma once

#include "config/settings_file.h"
#include "text/text.h"

#include <span>
#include <string>
#include <vector>

// How a field's value reads from its file and writes to it.
enum class FieldKind {
    Text,   // as written
    Int,    // a number; text that is no number reads as 0
    Port,   // a number; outside 1..65535 the account cannot connect (noted)
    Flag,   // 1 only as the text "1", anything else 0 (noted unless "0")
    Choice, // a number from low to high; anything else reads as fallback (noted)
};

template <typename Record> struct CRecordField {
    const char* key;
    FieldKind kind;
    std::string Record::*text = nullptr; // of a Text field
    int Record::*number = nullptr;       // of every other kind
    // What the load does with a line of this key without a value; nullptr
    // when it loses nothing (the field keeps what it had).
    const char* missingEffect = nullptr;
    int low = 0, high = 0, fallback = 0; // of a Choice field
};

// What of a field does not depend on its record: how ReadFieldValue reads it.
struct CFieldSlot {
    FieldKind kind;
    int low, high, fallback;
};

// Reads value into the field (text or number, as the kind says) and notes
// where the load reads otherwise than the file says.
void ReadFieldValue(const CFieldSlot& slot, const std::string& key, const std::string& value,
                    int line, std::string* text, int* number, CLoadNotes* notes);

// The field with the key (in any letter case), or nullptr.
template <typename Record>
const CRecordField<Record>* FindField(std::span<const CRecordField<Record>> fields,
                                      const std::string& key) {
    for (const auto& field : fields)
        if (EqualsNoCase(key, field.key))
            return &field;
    return nullptr;
}

template <typename Record>
void ReadField(const CRecordField<Record>& field, Record& record, const std::string& key,
               const std::string& value, int line, CLoadNotes* notes) {
    ReadFieldValue({field.kind, field.low, field.high, field.fallback}, key, value, line,
                   field.text ? &(record.*field.text) : nullptr,
                   field.number ? &(record.*field.number) : nullptr, notes);
}

// Appends the record's pairs in table order.
template <typename Record>
void WriteRecord(CSettingsFile& file, std::span<const CRecordField<Record>> fields,
                 const Record& record) {
    for (const auto& field : fields) {
        if (field.kind == FieldKind::Text)
            file.Add(field.key, record.*field.text);
        else
            file.Add(field.key, record.*field.number);
    }
}

// Reads a file of many records, each begun by a line of the table's first
// key. Field lines belong to the record started last, and to none after a
// malformed start line: one bad line must not edit its neighbour.
template <typename Record>
void ReadRecordList(const CSettingsFile& file, std::span<const CRecordField<Record>> fields,
                    std::vector<Record>& records, CLoadNotes* notes) {
    const CRecordField<Record>& start = fields.front();
    bool inRecord = false;
    file.ForEachNumberedLine(
        [&](const std::string& key, const std::string& value, int line) {
            const CRecordField<Record>* field = FindField(fields, key);
            if (field == &start) {
                records.emplace_back();
                ReadField(start, records.back(), key, value, line, notes);
                inRecord = true;
                return;
            }
            if (field == nullptr)
                return NoteUnknownKey(notes, line, key);
            if (!inRecord)
                return NoteOutsideRecord(notes, line, key, start.key);
            ReadField(*field, records.back(), key, value, line, notes);
        },
        [&](const CSkippedLine& skipped) {
            const CRecordField<Record>* field = FindField(fields, skipped.key);
            if (field == &start) {
                inRecord = false;
                NoteMissingValue(notes, skipped, "the record it starts is left out, and its lines");
            } else if (field == nullptr) {
                NoteMalformedLine(notes, skipped);
            } else if (field->missingEffect != nullptr) {
                NoteMissingValue(notes, skipped, field->missingEffect);
            }
        });
}

// Reads a file that is one record: every pair of a known key, in file order.
template <typename Record>
void ReadSingleRecord(const CSettingsFile& file, std::span<const CRecordField<Record>> fields,
                      Record& record, CLoadNotes* notes) {
    for (int i = 0; i < file.GetCount(); ++i) {
        const auto& [key, value] = file.GetAt(i);
        if (const CRecordField<Record>* field = FindField(fields, key))
            ReadField(*field, record, key, value, file.LineOf(i), notes);
        else
            NoteUnknownKey(notes, file.LineOf(i), key);
    }
    for (const CSkippedLine& skipped : file.GetSkipped()) {
        const CRecordField<Record>* field = FindField(fields, skipped.key);
        if (field == nullptr)
            NoteMalformedLine(notes, skipped);
        else if (field->missingEffect != nullptr)
            NoteMissingValue(notes, skipped, field->missingEffect);
    }
}

// Loads the file at path into a settings file for read(file), and returns
// how the load went; notes as CSettingsFile::Load.
template <typename Read>
LoadOutcome LoadRecordFile(const std::string& path, CLoadNotes* notes, Read&& read) {
    CSettingsFile file;
    const LoadOutcome outcome = file.Load(path, notes);
    read(file);
    return outcome;
}

// Writes the whole file, unless its last load found it there but could not
// read it: then nothing is written, so the stored records are not lost, and
// the failure is reported as any save's.
bool SaveRecordFile(const std::string& path, LoadOutcome loaded, const CSettingsFile& file);
