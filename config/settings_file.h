// The key/value format shared by accounts.dat, hosts.dat and options.dat:
// one pair per line, key TAB value CR LF, in the order the pairs were added.
#pragma once

#include <string>
#include <vector>

// The data folder: <common application data>/Olvanse/Tessary, no trailing '/'.
// Does not create the two lower levels.
std::string GetDataFolder();

// Creates <common application data>/Olvanse and .../Olvanse/Tessary.
void CreateDataFolder();

struct CSettingsPair {
    std::string key;
    std::string value;
};

enum class LoadOutcome {
    Loaded,     // read to its end
    Missing,    // no such file: an empty list, nothing is lost
    Unreadable, // the file is there but could not be read (held, no rights)
};

class CSettingsFile {
public:
    void Clear() { m_pairs.clear(); }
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
    bool Save(const std::string& path) const;

    // The text form of the pairs, and its reader (exposed for the tests).
    std::string Serialize() const;
    void Parse(const std::string& text);

private:
    std::vector<CSettingsPair> m_pairs;
};

// Whether a value can be stored: a TAB, CR or LF in it would split or end its
// line, and the pair would not read back.
bool IsStorableValue(const std::string& value);
