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
};

enum class LoadOutcome {
    Loaded,     // read to its end
    Missing,    // no such file: an empty list, nothing is lost
    Unreadable, // the file is there but could not be read (held, no rights)
};

class CSettingsFile {
public:
    void Clear() {
        m_pairs.clear();
        m_skipped.clear();
    }
    void Add(const std::string& key, const std::string& value);
    void Add(const std::string& key, int value);
    int GetCount() const { return static_cast<int>(m_pairs.size()); }
    const CSettingsPair& GetAt(int index) const { return m_pairs.at(static_cast<size_t>(index)); }

    // Replaces the pairs with those of the file. A missing file leaves none
    // and creates the data folder levels. A file held by another opener is
    // tried again for a short while before it counts as unreadable.
    LoadOutcome Load(const std::string& path);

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

    // Walks the file in its order: onPair(key, value) for every pair and
    // onSkipped(key) for every skipped line with a key.
    template <typename OnPair, typename OnSkipped>
    void ForEachLine(OnPair&& onPair, OnSkipped&& onSkipped) const;

private:
    std::vector<CSettingsPair> m_pairs;
    std::vector<CSkippedLine> m_skipped;
};

template <typename OnPair, typename OnSkipped>
void CSettingsFile::ForEachLine(OnPair&& onPair, OnSkipped&& onSkipped) const {
    auto skipped = m_skipped.begin();
    for (int i = 0; i <= GetCount(); ++i) {
        for (; skipped != m_skipped.end() && skipped->pairsBefore == i; ++skipped)
            onSkipped(skipped->key);
        if (i < GetCount())
            onPair(m_pairs[static_cast<size_t>(i)].key, m_pairs[static_cast<size_t>(i)].value);
    }
}

// Who is told of a save refused for its size: one line, meant for the program
// log, which the client's logger keeps (it sets itself here); without a
// reporter the line goes to standard error.
using SaveRefusalReporter = void (*)(const std::string& line);
void SetSaveRefusalReporter(SaveRefusalReporter reporter);

// Whether a value can be stored: a TAB, CR or LF in it would split or end its
// line, and the pair would not read back.
bool IsStorableValue(const std::string& value);
