/*
 * Tests CSettingsFile, the reader and writer of key, TAB and value lines that the record files
 * build on. Parse splits the text at LF and strips one CR before it. It then splits each line at
 * TABs, dropping empty pieces, and keeps only lines with exactly two pieces, while still recording
 * the keys of skipped lines. Save writes pairs in the order they were added, with CR LF endings.
 * Load reports whether the file was there, and the tests also show how the data folder is derived
 * from the environment.
 */
#include "config/settings_file.h"

#include "tests/support/temp_data_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Copies the pairs in index order so a whole parse result can be compared with one EXPECT_EQ.
std::vector<std::pair<std::string, std::string>> PairsOf(const CSettingsFile& file) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < file.GetCount(); ++i)
        pairs.emplace_back(file.GetAt(i).key, file.GetAt(i).value);
    return pairs;
}

} // namespace

TEST(SettingsFileParse, AcceptsExactlyTwoPiecesPerLine) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"Key\tValue\r\n", {{"Key", "Value"}}},
        {"Key\tValue\n", {{"Key", "Value"}}},
        {"Key\tValue", {{"Key", "Value"}}}, // last line without a line end
        {"Key\t\tValue\r\n", {{"Key", "Value"}}},
        {"\tKey\tValue\t\r\n", {{"Key", "Value"}}},
        {"Key\tValue\tMore\r\n", {}},
        {"Key\t\r\n", {}},
        {"Key Value\r\n", {}},
        {"\r\n\r\n", {}},
        {"a\t1\r\n\r\nb\t2\nc\t3\r\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"a\tx\ry\r\n", {{"a", "x\ry"}}}, // a lone CR stays in the value
        {"a\tb\r\r\n", {{"a", "b\r"}}},
        {"Key with blanks\tvalue with blanks\r\n", {{"Key with blanks", "value with blanks"}}},
    };
    for (const auto& c : cases) {
        CSettingsFile file;
        // The stale pair shows that Parse replaces what the object held before.
        file.Add("stale", "pair");
        file.Parse(c.text);
        EXPECT_EQ(PairsOf(file), c.expected) << "text: '" << c.text << "'";
    }
}

TEST(SettingsFileParse, HandlesVeryLongLines) {
    const std::string value(100000, 'v');
    CSettingsFile file;
    file.Parse("Key\t" + value + "\r\n");
    ASSERT_EQ(file.GetCount(), 1);
    EXPECT_EQ(file.GetAt(0).value, value);
}

class SettingsFileTest : public TempDataFolder {};

// Integers are written in decimal, the minus sign included, and a repeated key is kept as a second
// line rather than merged.
TEST_F(SettingsFileTest, SavesCrLfLinesInOrderAndReadsThemBack) {
    CSettingsFile file;
    file.Add("Launch", 2);
    file.Add("Name", "a b");
    file.Add("Negative", -15);
    file.Add("Name", "again");
    ASSERT_TRUE(file.Save(PathOf("test.dat")));
    EXPECT_EQ(ReadWholeFile(PathOf("test.dat")),
              "Launch\t2\r\nName\ta b\r\nNegative\t-15\r\nName\tagain\r\n");

    CSettingsFile loaded;
    EXPECT_EQ(loaded.Load(PathOf("test.dat")), LoadOutcome::Loaded);
    EXPECT_EQ(PairsOf(loaded), PairsOf(file));
}

// The pair is written as the key and a TAB, but the reader needs two pieces, so the round trip
// loses it.
TEST_F(SettingsFileTest, EmptyValueIsWrittenAsKeyAndTabAndSkippedOnRead) {
    CSettingsFile file;
    file.Add("User name", "");
    file.Save(PathOf("test.dat"));
    EXPECT_EQ(ReadWholeFile(PathOf("test.dat")), "User name\t\r\n");
    CSettingsFile loaded;
    loaded.Load(PathOf("test.dat"));
    EXPECT_EQ(loaded.GetCount(), 0);
}

TEST_F(SettingsFileTest, MissingFileLoadsEmptyAndCreatesTheDataFolder) {
    // With the whole folder tree removed, Load reports Missing and clears the stale pair. It makes
    // the data folder again but does not create the file.
    std::filesystem::remove_all(m_appData + "/Olvanse");
    CSettingsFile file;
    file.Add("stale", "pair");
    EXPECT_EQ(file.Load(GetDataFolder() + "/options.dat"), LoadOutcome::Missing);
    EXPECT_EQ(file.GetCount(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(m_appData + "/Olvanse/Tessary"));
    EXPECT_FALSE(FileExists(GetDataFolder() + "/options.dat"));
}

// A data folder removed while the program runs is made again by the next
// save.
TEST_F(SettingsFileTest, SaveMakesARemovedDataFolderAgain) {
    std::filesystem::remove_all(m_appData + "/Olvanse");
    CSettingsFile file;
    file.Add("a", "b");
    EXPECT_TRUE(file.Save(GetDataFolder() + "/options.dat"));
    EXPECT_EQ(ReadWholeFile(GetDataFolder() + "/options.dat"), "a\tb\r\n");
}

TEST_F(SettingsFileTest, SaveOutsideTheDataFolderDoesNotCreateFolders) {
    CSettingsFile file;
    file.Add("a", "b");
    // Saving to a path outside the data folder fails and makes none of its folders.
    EXPECT_FALSE(file.Save(m_appData + "/elsewhere/options.dat"));
    EXPECT_FALSE(std::filesystem::exists(m_appData + "/elsewhere"));
}

TEST_F(SettingsFileTest, DataFolderFollowsTheEnvironment) {
    // The data folder is the common folder from TESSARY_COMMON_APPDATA with two fixed levels
    // appended.
    EXPECT_EQ(GetDataFolder(), m_appData + "/Olvanse/Tessary");
    ::setenv("TESSARY_COMMON_APPDATA", (m_appData + "/new/root/").c_str(), 1);
    // A trailing slash on the variable does not give a doubled slash.
    EXPECT_EQ(GetDataFolder(), m_appData + "/new/root/Olvanse/Tessary");
    // Asking for the common folder creates it, but not the two lower levels.
    EXPECT_TRUE(std::filesystem::is_directory(m_appData + "/new/root"));
    EXPECT_FALSE(std::filesystem::exists(m_appData + "/new/root/Olvanse"));
    ::setenv("TESSARY_COMMON_APPDATA", "", 1);
    // An empty variable falls back to /var/lib as the common folder.
    EXPECT_EQ(GetDataFolder(), "/var/lib/Olvanse/Tessary");
}

TEST(SettingsFileParse, KeepsTheKeysOfSkippedLinesInFileOrder) {
    CSettingsFile file;
    // The lines b, c and e are skipped for having three pieces, one piece and an empty value. The
    // tab-wrapped lone is skipped as a single piece. The blank line is not reported at all.
    file.Parse("a\t1\r\nb\t2\t3\r\nc\r\n\r\n\tlone\t\r\nd\t4\r\ne\t\r\n");
    ASSERT_EQ(file.GetCount(), 2);
    std::vector<std::string> order;
    // ForEachLine calls the first callback for each kept pair and the second for each skipped key,
    // both in file order.
    file.ForEachLine([&](const std::string& key, const std::string&) { order.push_back(key); },
                     [&](const std::string& key) { order.push_back("skipped " + key); });
    EXPECT_EQ(order, (std::vector<std::string>{"a", "skipped b", "skipped c", "skipped lone", "d",
                                               "skipped e"}));
    file.Parse("x\ty\r\n");
    // A new Parse also clears the list of skipped keys.
    EXPECT_TRUE(file.GetSkipped().empty());
}
