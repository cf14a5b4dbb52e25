// The key/value format shared by accounts.dat, hosts.dat and options.dat:
// one pair per line, key TAB value CR LF, in the order the pairs were added.
#pragma once

#include <string>
#include <vector>

// The data folder: <common application data>/Olvanse/Tessary, no trailing '/'.
// Does not create the two lower levels.
std::string GetDataFolder();

// Creates <common application data>/Olvanse and .../Olvanse/Tessary, and the
// common application-data folder itself when it has gone (it looks at the
// disk each time). A load that finds its file missing calls it, and so does a
// save or a log line that finds the folder gone while the program runs.
void CreateDataFolder();

// Every save that did not land is reported here, besides the false its save
// returns (also a record list's refusal to write over a file it could not
// read), so a program can tell its user that nothing is being stored. The
// listener runs on the saving thread; none is set by default.
using SaveFailureListener = void (*)(const std::string& path);
void SetSaveFailureListener(SaveFailureListener listener);
void ReportSaveFailure(const std::string& path);

struct CSettingsPair {
    std::string key;
    std::string value;
};

// A line the reader skipped although it has a key: a key without a value, or
// a key with more than one value. pairsBefore: how many pairs came before it.
struct CSkippedLine {
    int pairsBefore;
    std::string key;
    int line = 0;            // its number in the text, from 1
    bool manyValues = false; // more than one value, rather than none
};

// What a load left out of a file, or read otherwise than the file says, for
// a check of the data files (`tessaryctl check`). The loaders add these only
// when asked to; a program's ordinary load reads exactly as before.
struct CLoadNote {
    int line; // from 1; 0 for the file as a whole
    std::string text;
};
using CLoadNotes = std::vector<CLoadNote>;

enum class LoadOutcome {
    Loaded,     // read to its end
    Missing,    // no such file: an empty list, nothing is lost
    Unreadable, // the file is there but could not be read (held, no rights)
};

class CSettingsFile {
public:
    void Clear() {
        m_pairs.clear();
        m_lines.clear();
        m_skipped.clear();
    }
    void Add(const std::string& key, const std::string& value);
    void Add(const std::string& key, int value);
    int GetCount() const { return static_cast<int>(m_pairs.size()); }
    const CSettingsPair& GetAt(int index) const { return m_pairs.at(static_cast<size_t>(index)); }

    // Replaces the pairs with those of the file. A missing file leaves none
    // and creates the data folder levels. A file held by another opener is
    // tried again for a short while before it counts as unreadable. notes,
    // when given, get why a file could not be read and every line skipped
    // for holding more than one value. A key without a value is the way an
    // empty text is stored: whether it loses anything is the record's say.
    LoadOutcome Load(const std::string& path, CLoadNotes* notes = nullptr);

    // Writes all pairs, replacing the file as a whole. A file held by another
    // opener is tried again for a short while; the result says if it landed.
    // A data folder that has gone meanwhile is created again (CreateDataFolder).
    // Pairs that would make a file larger than a load reads
    // (platform::kMaxDataFileSize) are not written: the stored file stays, and
    // the save refusal reporter is told in one line.
    bool Save(const std::string& path) const;

    // The text form of the pairs, and its reader (exposed for the tests).
    std::string Serialize() const;
    void Parse(const std::string& text);

    // The lines with a key that the last Parse skipped, in file order. A
    // record list uses them to tell a malformed record start from a line
    // that was never there.
    const std::vector<CSkippedLine>& GetSkipped() const { return m_skipped; }

    // The number (from 1) of the line the pair at index was read from; 0 for
    // a pair that was added rather than read.
    int LineOf(int index) const;

    // Walks the file in its order: onPair(key, value) for every pair and
    // onSkipped(key) for every skipped line with a key.
    template <typename OnPair, typename OnSkipped>
    void ForEachLine(OnPair&& onPair, OnSkipped&& onSkipped) const {
        ForEachNumberedLine(
            [&](const std::string& key, const std::string& value, int) { onPair(key, value); },
            [&](const CSkippedLine& skipped) { onSkipped(skipped.key); });
    }
    // The same with each line's number: onPair(key, value, line) and
    // onSkipped(skippedLine).
    template <typename OnPair, typename OnSkipped>
    void ForEachNumberedLine(OnPair&& onPair, OnSkipped&& onSkipped) const;

private:
    std::vector<CSettingsPair> m_pairs;
    std::vector<int> m_lines; // of the pairs read by Parse, in step with m_pairs
    std::vector<CSkippedLine> m_skipped;
};

template <typename OnPair, typename OnSkipped>
void CSettingsFile::ForEachNumberedLine(OnPair&& onPair, OnSkipped&& onSkipped) const {
    auto skipped = m_skipped.begin();
    for (int i = 0; i <= GetCount(); ++i) {
        for (; skipped != m_skipped.end() && skipped->pairsBefore == i; ++skipped)
            onSkipped(*skipped);
        if (i < GetCount())
            onPair(m_pairs[static_cast<size_t>(i)].key, m_pairs[static_cast<size_t>(i)].value,
                   LineOf(i));
    }
}

// Who is told of a save refused for its size: one line, meant for the program
// log, which the client's logger keeps (it sets itself here); without a
// reporter the line goes to standard error.
using SaveRefusalReporter = void (*)(const std::string& line);
void SetSaveRefusalReporter(SaveRefusalReporter reporter);

// The notes the record lists share; each does nothing without notes.
void NoteLine(CLoadNotes* notes, int line, std::string text);
// A key the list does not know: the load ignores it, the next save drops it.
void NoteUnknownKey(CLoadNotes* notes, int line, const std::string& key);
// A line whose key has no value, of a field that cannot be empty: what the
// load does instead.
void NoteMissingValue(CLoadNotes* notes, const CSkippedLine& line, const std::string& effect);
// A line without a value whose text is no key of the file: no pair at all.
void NoteMalformedLine(CLoadNotes* notes, const CSkippedLine& line);
// A field line with no record to go to: before the first line of recordKey,
// or after one that was skipped.
void NoteOutsideRecord(CLoadNotes* notes, int line, const std::string& key, const char* recordKey);

// Whether a value can be stored: a TAB, CR or LF in it would split or end its
// line, and the pair would not read back.
bool IsStorableValue(const std::string& value);
