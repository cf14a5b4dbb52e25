// Starting the client at log-on: the autostart entries, read back the way a
// desktop session reads them, and checked by desktop-file-validate.
#include "desktop/autostart_entry.h"
#include "platform/child_process.h"
#include "platform/program_paths.h"
#include "tests/support/temp_data_folder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

// A desktop session's reading of an Exec value: the string escapes first,
// then the quoting, then "%%" as '%'. nullopt for a value it cannot read.
std::optional<std::vector<std::string>> ExecArguments(const std::string& value) {
    // First pass, the string-level escapes: "\s", "\n", "\t", "\r" and "\\" become their
    // characters. A backslash at the very end, or before any other letter, makes the whole value
    // unreadable and returns nullopt.
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            unescaped += value[i];
            continue;
        }
        // Advancing past the backslash here means the escaped letter is consumed, so the outer
        // loop's ++i moves on to the next character.
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case 's':
            unescaped += ' ';
            break;
        case 'n':
            unescaped += '\n';
            break;
        case 't':
            unescaped += '\t';
            break;
        case 'r':
            unescaped += '\r';
            break;
        case '\\':
            unescaped += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    // Second pass splits on single spaces. Inside double quotes, a backslash escapes only ", `, $
    // and \, and spaces stay in the argument. For example, "/opt/my apps/T" in quotes yields the
    // one argument /opt/my apps/T.
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false, inQuotes = false;
    for (size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (inQuotes) {
            if (c == '\\' && i + 1 < unescaped.size() &&
                std::string("\"`$\\").find(unescaped[i + 1]) != std::string::npos)
                current += unescaped[++i];
            else if (c == '"')
                inQuotes = false;
            else
                current += c;
        } else if (c == ' ') {
            // Runs of spaces add no empty arguments, because inArgument is false after the first
            // space. A pair of empty quotes still yields an empty argument, since the quote sets
            // inArgument.
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (c == '"')
                inQuotes = true;
            else
                current += c;
        }
    }
    // An opening quote with no closing one cannot be read.
    if (inQuotes)
        return std::nullopt;
    if (inArgument)
        arguments.push_back(current);
    // Third pass: "%%" becomes one '%'. Any other '%' is a field code such as %u, and a trailing
    // '%' is refused too. Trace for "100%%": at the first '%' the ++i lands on '%', so one '%' is
    // appended and the loop goes on.
    for (std::string& argument : arguments) {
        std::string expanded;
        for (size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] == '%' && (i + 1 == argument.size() || argument[++i] != '%'))
                return std::nullopt; // a field code
            expanded += argument[i];
        }
        argument = expanded;
    }
    return arguments;
}

// Searches for "\nKey=", so a match must start a line after the group header. Only the first
// occurrence counts, and a missing key gives an empty string. The last value in the file runs to
// its end, because substr clamps the npos-based length.
std::string EntryKey(const std::string& entry, const std::string& key) {
    const std::string prefix = "\n" + key + "=";
    auto start = entry.find(prefix);
    if (start == std::string::npos)
        return std::string();
    start += prefix.size();
    return entry.substr(start, entry.find('\n', start) - start);
}

// Includes the setuid, setgid and sticky bits. Returns 0 when stat fails, so a missing file never
// equals an expected mode.
unsigned FileMode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool DesktopFileIsValid(const std::string& path) {
    // Runs the validator from its fixed path with a 30-second limit; the verdict comes from
    // RunProgram's success result.
    return platform::RunProgram("/usr/bin/desktop-file-validate", {path}, std::chrono::seconds(30));
}

class AutostartEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in the buffer in place, so pattern then holds the created
        // folder's name.
        std::string pattern = ::testing::TempDir() + "tessary-autostart-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // Records each variable's value, or the fact that it was unset. TearDown can then restore
        // the session exactly, even after a test has changed HOME.
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            const char* value = std::getenv(variable);
            m_saved.emplace_back(variable,
                                 value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_folder + "/xdg").c_str(), 1);
    }
    // Puts each variable back, or unsets it, then removes the folder. The error_code keeps a
    // failed removal from throwing.
    void TearDown() override {
        for (const auto& [variable, value] : m_saved)
            value ? (void)::setenv(variable.c_str(), value->c_str(), 1)
                  : (void)::unsetenv(variable.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Points under the XDG_CONFIG_HOME value set in SetUp.
    std::string UserAutostart() const { return m_folder + "/config/autostart"; }

    std::string m_folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(AutostartEntryTest, EntryStartsExactlyTheProgram) {
    const char* paths[] = {
        "/usr/bin/Tessary",
        "/opt/my apps/Tessary",
        "/opt/say \"hi\"/Tessary",
        "/opt/back\\slash/Tessary",
        "/opt/two\\\\slashes\\/Tessary",
        "/opt/$HOME/${PATH}/Tessary",
        "/opt/100%/%u %f %%/Tessary",
        "/opt/it's `tick` & <more>; (x)|*?#~/Tessary",
        "/opt/Ünïcødé ✓ 程序/Tessary",
        "/opt/  double  blanks /Tessary",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // The false argument selects the user's folder; true selects the machine-wide one.
        ASSERT_TRUE(WriteRunValue("Tessary", path, false));
        const std::string file = UserAutostart() + "/Tessary.desktop";
        const std::string entry = ReadWholeFile(file);
        // rfind starting at 0 tests only whether the entry begins with the group header.
        EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
        EXPECT_EQ(EntryKey(entry, "Type"), "Application");
        EXPECT_EQ(EntryKey(entry, "Name"), "Tessary");
        // The Exec value must read back as exactly one argument equal to the path, whatever
        // spaces, quotes, backslashes, '$', '%' or shell characters it holds. A nullopt from
        // ExecArguments never compares equal.
        EXPECT_EQ(ExecArguments(EntryKey(entry, "Exec")), std::vector<std::string>{path});
        EXPECT_EQ(FileMode(file), 0644u);
        EXPECT_TRUE(DesktopFileIsValid(file));
    }
    // One entry, rewritten in place: nothing left over from the writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(UserAutostart()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(AutostartEntryTest, PathsNoEntryCanHoldAreRefused) {
    // Empty and relative paths, paths with control characters, and the escaped byte sequences must
    // all be refused, with no Exec value built for them.
    const std::string refused[] = {
        "",
        "Tessary",
        "bin/Tessary",
        "/opt/new\nline/Tessary",
        "/opt/tab\there/Tessary",
        "/opt/\xff\xfe/Tessary",
        "/opt/\xc3/Tessary",
        "/opt/\xe0\x80\xaf/Tessary",
        "/opt/\xed\xa0\x80/Tessary",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(WriteRunValue("Tessary", path, false));
        EXPECT_EQ(DesktopExecValue(path), "");
    }
    // The name becomes the file name, so anything that is not one plain path component is refused.
    for (const std::string name : {"", ".", "..", "a/b", "new\nline"})
        EXPECT_FALSE(WriteRunValue(name, "/usr/bin/Tessary", false)) << name;
    // A refused write leaves no file behind.
    EXPECT_FALSE(FileExists(UserAutostart() + "/Tessary.desktop"));
}

TEST_F(AutostartEntryTest, DeletingRemovesOnlyAnEntryThatIsThere) {
    // Deleting reports true only when it removed an existing entry, and it leaves other entries
    // alone.
    EXPECT_FALSE(DeleteRunValue("Tessary", false)); // no folder at all
    ASSERT_TRUE(WriteRunValue("Other", "/usr/bin/other", false));
    EXPECT_FALSE(DeleteRunValue("Tessary", false));
    EXPECT_TRUE(FileExists(UserAutostart() + "/Other.desktop"));

    ASSERT_TRUE(WriteRunValue("Tessary", "/usr/bin/Tessary", false));
    EXPECT_TRUE(DeleteRunValue("Tessary", false));
    EXPECT_FALSE(FileExists(UserAutostart() + "/Tessary.desktop"));
    EXPECT_FALSE(DeleteRunValue("Tessary", false));
    EXPECT_TRUE(FileExists(UserAutostart() + "/Other.desktop"));
}

TEST_F(AutostartEntryTest, FolderFollowsTheXdgVariables) {
    ::setenv("HOME", (m_folder + "/home").c_str(), 1);
    // The user folder comes from an absolute XDG_CONFIG_HOME, otherwise from HOME/.config. The
    // machine-wide folder comes from the first absolute entry of XDG_CONFIG_DIRS, otherwise from
    // /etc/xdg.
    EXPECT_EQ(AutostartFolder(false), UserAutostart());
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1); // ignored, as the XDG rules ask
    EXPECT_EQ(AutostartFolder(false), m_folder + "/home/.config/autostart");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AutostartFolder(false), m_folder + "/home/.config/autostart");

    EXPECT_EQ(AutostartFolder(true), m_folder + "/xdg/autostart");
    ::setenv("XDG_CONFIG_DIRS", ("relative:" + m_folder + "/first:/etc/xdg").c_str(), 1);
    EXPECT_EQ(AutostartFolder(true), m_folder + "/first/autostart");
    ::setenv("XDG_CONFIG_DIRS", "", 1);
    EXPECT_EQ(AutostartFolder(true), "/etc/xdg/autostart");
    ::unsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(AutostartFolder(true), "/etc/xdg/autostart");
}

// The folders are created when missing: the user's private to the user, the
// machine-wide one readable by every session.
TEST_F(AutostartEntryTest, MissingFoldersAreCreated) {
    ::setenv("HOME", (m_folder + "/home").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // HOME and the config folders do not exist yet, so the write must create the whole chain.
    ASSERT_TRUE(WriteRunValue("Tessary", "/usr/bin/Tessary", false));
    EXPECT_TRUE(FileExists(m_folder + "/home/.config/autostart/Tessary.desktop"));
    EXPECT_EQ(FileMode(m_folder + "/home/.config/autostart"), 0700u);
    EXPECT_EQ(FileMode(m_folder + "/home/.config"), 0700u);

    ASSERT_TRUE(WriteRunValue("Tessary", "/usr/bin/Tessary", true));
    EXPECT_TRUE(FileExists(m_folder + "/xdg/autostart/Tessary.desktop"));
    EXPECT_EQ(FileMode(m_folder + "/xdg/autostart"), 0755u);
    // Deleting the machine-wide entry leaves the user's entry in place.
    EXPECT_TRUE(DeleteRunValue("Tessary", true));
    EXPECT_TRUE(FileExists(m_folder + "/home/.config/autostart/Tessary.desktop"));
}

// Started at log-in, the client goes to the tray: the entry starts it with
// the switch that says so, and shows the application's icon.
TEST_F(AutostartEntryTest, ThisProgramsEntryIsNamedAfterTheApplication) {
    // Uses the running test binary's own path, the --in-tray switch and the application's icon
    // name.
    ASSERT_TRUE(WriteRunValueForThisProgram());
    const std::string file = UserAutostart() + "/Tessary.desktop";
    const std::string entry = ReadWholeFile(file);
    EXPECT_EQ(ExecArguments(EntryKey(entry, "Exec")),
              (std::vector<std::string>{platform::OwnProgramPath(), "--in-tray"}));
    EXPECT_EQ(EntryKey(entry, "Icon"), "org.example.Tessary");
    EXPECT_TRUE(DesktopFileIsValid(file));
    EXPECT_TRUE(DeleteRunValueForThisProgram());
    // Once the entry is gone, a second delete reports false.
    EXPECT_FALSE(DeleteRunValueForThisProgram());
}

} // namespace
