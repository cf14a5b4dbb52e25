// The data folder is shared with a group and the service runs as root: what
// a member of the group (or anyone, where the folder lets them) puts there
// must never make a load, save or log line follow a link, block, eat memory
// or write elsewhere. Tests of the exclusive-file layer and of the loads and
// saves built on it; issue 12, points 1 to 5, 7 and 12.
#include "config/account_list.h"
#include "config/host_list.h"
#include "config/settings_file.h"
#include "platform/common_folders.h"
#include "platform/atomic_save.h"
#include "platform/kept_append_file.h"
#include "platform/leftover_sweep.h"
#include "platform/trusted_open.h"

#include "tests/support/other_user.h"
#include "tests/support/temp_data_folder.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using platform::FileResult;
using namespace std::chrono_literals;

namespace {

constexpr const char* kVictimText = "a scratch file that stands in for a system file\n";

bool IsLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsPipe(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string Describe(FileResult result) {
    switch (result) {
    case FileResult::Ok:
        return "Ok";
    case FileResult::Missing:
        return "Missing";
    case FileResult::Busy:
        return "Busy";
    case FileResult::Failed:
        return "Failed";
    case FileResult::Refused:
        return "Refused";
    }
    return "?";
}

} // namespace

class HostileFilesTest : public TempDataFolder {
protected:
    // A scratch file beside the data folder, owned by root and not writable
    // by the group, in place of the system file an attacker would aim at.
    std::string Victim() {
        const std::string path = m_appData + "/victim";
        if (!FileExists(path)) {
            WriteWholeFile(path, kVictimText);
            ::chmod(path.c_str(), 0604);
        }
        return path;
    }
    // Lays the data folder out as the README tells the administrator to:
    // the group may write the data folder, and reach it.
    void ShareDataFolderWith(const COtherUser& user) {
        ASSERT_EQ(::chmod(m_appData.c_str(), 0755), 0);
        ASSERT_EQ(::chown(DataFolder().c_str(), 0, user.Gid()), 0);
        ASSERT_EQ(::chmod(DataFolder().c_str(), 02770), 0);
    }
    // Creates the test user, or says why the test is skipped.
    bool MakeUser() {
        m_skipReason = m_user.CreateOrSayWhy("acts as a member of the data folder's group");
        return m_skipReason.empty();
    }
    COtherUser m_user;
    std::string m_skipReason;
};

// --- 1. links --------------------------------------------------------------

TEST_F(HostileFilesTest, LinksAMemberPutsInPlaceOfLogsAndDataFilesAreNeverFollowed) {
    if (!MakeUser())
        GTEST_SKIP() << m_skipReason;
    ShareDataFolderWith(m_user);
    const std::string victim = Victim(), nowhere = m_appData + "/created-through-a-link";
    const std::string programLog = PathOf("tessary.log"), statusLog = PathOf("status.log"),
                      hosts = PathOf("hosts.dat"), accounts = PathOf("accounts.dat");
    ASSERT_EQ(m_user.RunAs([&] {
        return ::symlink(victim.c_str(), programLog.c_str()) |
               ::symlink(nowhere.c_str(), statusLog.c_str()) |
               ::symlink(victim.c_str(), hosts.c_str()) |
               ::symlink(victim.c_str(), accounts.c_str());
    }),
              0);

    // A log line for a linked log is dropped: nothing lands in the target,
    // and a link to nowhere creates nothing there.
    EXPECT_NE(platform::AppendToFileExclusive(programLog, "[Service] Entering service\r\n"),
              FileResult::Ok);
    EXPECT_NE(platform::AppendToFileExclusive(statusLog, "line\r\n"), FileResult::Ok);
    EXPECT_FALSE(FileExists(nowhere));

    // A load does not read through a link, and the list it leaves is not saved
    // over it.
    std::string contents;
    EXPECT_NE(platform::ReadFileLocked(hosts, contents), FileResult::Ok);
    EXPECT_EQ(contents, "");
    CHostList hostList;
    hostList.Load();
    EXPECT_EQ(hostList.GetCount(), 0);
    EXPECT_FALSE(hostList.Save());

    // A save does not take the target's owner and mode (0604: readable by
    // all) for the new file: it leaves the link alone.
    EXPECT_NE(platform::ReplaceFileAtomically(accounts, "Account ID\t0\r\n"), FileResult::Ok);
    EXPECT_TRUE(IsLink(accounts));
    EXPECT_TRUE(IsLink(hosts));
    EXPECT_TRUE(IsLink(programLog));
    EXPECT_EQ(ReadWholeFile(victim), kVictimText);
    EXPECT_EQ(ModeOf(victim), 0604u);
}

TEST_F(HostileFilesTest, SaveTakesOwnerAndModeOnlyFromTheRegularFileItOpened) {
    const std::string path = PathOf("accounts.dat");
    WriteWholeFile(path, "Account ID\t0\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "Account ID\t1\r\n"), FileResult::Ok);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadWholeFile(path), "Account ID\t1\r\n");
}

// --- 2. pipes and other special files --------------------------------------

TEST_F(HostileFilesTest, PipesAMemberPutsInPlaceOfFilesNeverBlockAndStay) {
    if (!MakeUser())
        GTEST_SKIP() << m_skipReason;
    ShareDataFolderWith(m_user);
    const std::string hosts = PathOf("hosts.dat"), log = PathOf("tessary.log"),
                      status = PathOf("status.log");
    ASSERT_EQ(m_user.RunAs([&] {
        return ::mkfifo(hosts.c_str(), 0660) | ::mkfifo(log.c_str(), 0660) |
               ::mkfifo(status.c_str(), 0660);
    }),
              0);

    // Each in a child process, so that an open that blocks cannot hang the
    // test: it must finish at once and not succeed.
    const struct {
        const char* what;
        std::function<FileResult()> operation;
    } operations[] = {
        {"read",
         [&] {
             std::string contents;
             return platform::ReadFileLocked(hosts, contents);
         }},
        {"save", [&] { return platform::ReplaceFileAtomically(hosts, "Host name\tx\r\n"); }},
        {"append", [&] { return platform::AppendToFileExclusive(log, "line\r\n"); }},
        {"delete", [&] { return platform::DeleteFileExclusive(status); }},
    };
    for (const auto& o : operations) {
        SCOPED_TRACE(o.what);
        const auto start = std::chrono::steady_clock::now();
        const std::optional<int> result =
            FinishesWithin([&] { return static_cast<int>(o.operation()); }, 3s);
        ASSERT_TRUE(result.has_value()) << "blocked";
        EXPECT_NE(*result, static_cast<int>(FileResult::Ok))
            << Describe(static_cast<FileResult>(*result));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    }

    // A load leaves the list empty, and a later save does not replace the pipe.
    const std::optional<int> listResult = FinishesWithin(
        [&] {
            CHostList list;
            list.Load();
            return list.GetCount() == 0 && !list.Save() ? 0 : 1;
        },
        3s);
    ASSERT_TRUE(listResult.has_value()) << "the load or save blocked";
    EXPECT_EQ(*listResult, 0);
    EXPECT_TRUE(IsPipe(hosts));
    EXPECT_TRUE(IsPipe(log));
    EXPECT_TRUE(IsPipe(status));
}

TEST_F(HostileFilesTest, AFolderInPlaceOfADataFileIsNotAFile) {
    ASSERT_TRUE(std::filesystem::create_directory(PathOf("options.dat")));
    CSettingsFile file;
    EXPECT_EQ(file.Load(PathOf("options.dat")), LoadOutcome::Unreadable);
    EXPECT_EQ(platform::AppendToFileExclusive(PathOf("options.dat"), "x"), FileResult::Refused);
}

// --- 3. size ---------------------------------------------------------------

TEST_F(HostileFilesTest, DataFileLargerThanTheLimitIsUnreadable) {
    const std::string path = PathOf("hosts.dat");
    for (const std::uint64_t size : {platform::kMaxDataFileSize + 1, std::uint64_t{8} << 30}) {
        SCOPED_TRACE(size);
        // Sparse: it takes no room on the disk, but a reader would get every byte.
        WriteWholeFile(path, "Host name\tbig\r\n");
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        const auto start = std::chrono::steady_clock::now();
        CSettingsFile file;
        EXPECT_EQ(file.Load(path), LoadOutcome::Unreadable);
        EXPECT_EQ(file.GetCount(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

        CHostList hosts;
        hosts.Load();
        EXPECT_FALSE(hosts.Save()) << "a list that could not be read must not replace its file";
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), size);
    }
}

TEST_F(HostileFilesTest, DataFileAtTheLimitIsRead) {
    const std::string path = PathOf("options.dat");
    std::string text = "Launch\t";
    text.append(platform::kMaxDataFileSize - text.size() - 2, '1');
    text += "\r\n";
    ASSERT_EQ(text.size(), platform::kMaxDataFileSize);
    WriteWholeFile(path, text);
    CSettingsFile file;
    EXPECT_EQ(file.Load(path), LoadOutcome::Loaded);
    EXPECT_EQ(file.GetCount(), 1);
}

TEST_F(HostileFilesTest, LinkToAnEndlessDeviceIsNotRead) {
    ASSERT_EQ(::symlink("/dev/zero", PathOf("accounts.dat").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/urandom", PathOf("status.log").c_str()), 0);
    const std::optional<int> result = FinishesWithin(
        [&] {
            CAccountList accounts;
            accounts.Load();
            std::string contents;
            const bool statusRead =
                platform::ReadFileLocked(PathOf("status.log"), contents) == FileResult::Ok;
            return accounts.GetCount() == 0 && !accounts.Save() && !statusRead ? 0 : 1;
        },
        5s);
    ASSERT_TRUE(result.has_value()) << "the load did not end";
    EXPECT_EQ(*result, 0);
}

// --- 4. modes of new files -------------------------------------------------

TEST_F(HostileFilesTest, NewLogsAndDataFilesGetMode0660WhateverTheUmask) {
    const mode_t former = ::umask(022);
    EXPECT_EQ(platform::AppendToFileExclusive(PathOf("tessary.log"), "line\r\n"), FileResult::Ok);
    EXPECT_EQ(platform::ReplaceFileAtomically(PathOf("hosts.dat"), "Host name\th\r\n"),
              FileResult::Ok);
    ::umask(077);
    EXPECT_EQ(platform::AppendToFileExclusive(PathOf("status.log"), "line\r\n"), FileResult::Ok);
    ::umask(former);
    EXPECT_EQ(ModeOf(PathOf("tessary.log")), 0660u);
    EXPECT_EQ(ModeOf(PathOf("status.log")), 0660u);
    EXPECT_EQ(ModeOf(PathOf("hosts.dat")), 0660u);
}

TEST_F(HostileFilesTest, AppendingToAnExistingLogKeepsItsMode) {
    WriteWholeFile(PathOf("tessary.log"), "old\r\n");
    ASSERT_EQ(::chmod(PathOf("tessary.log").c_str(), 0600), 0);
    EXPECT_EQ(platform::AppendToFileExclusive(PathOf("tessary.log"), "new\r\n"), FileResult::Ok);
    EXPECT_EQ(ModeOf(PathOf("tessary.log")), 0600u);
    EXPECT_EQ(ReadWholeFile(PathOf("tessary.log")), "old\r\nnew\r\n");
}

// --- 5. the folder and the environment -------------------------------------

TEST_F(HostileFilesTest, MemberWhoCanReplaceTheDataFolderGetsNothingFromIt) {
    if (!MakeUser())
        GTEST_SKIP() << m_skipReason;
    ShareDataFolderWith(m_user);
    // The administrator's mistake: the folder above the data folder is
    // group-writable too, so a member can put a folder of their own in its place.
    const std::string vendor = m_appData + "/Olvanse";
    ASSERT_EQ(::chown(vendor.c_str(), 0, m_user.Gid()), 0);
    ASSERT_EQ(::chmod(vendor.c_str(), 0775), 0);
    const std::string folder = DataFolder(), accounts = PathOf("accounts.dat");
    ASSERT_EQ(m_user.RunAs([&] {
        if (::rename(folder.c_str(), (folder + ".moved").c_str()) != 0 ||
            ::mkdir(folder.c_str(), 0777) != 0 || ::chmod(folder.c_str(), 0777) != 0)
            return 1;
        WriteWholeFile(accounts, "Account ID\t0\r\nUpdate server\tattacker.example\r\n");
        return 0;
    }),
              0);

    // Nothing is read from it, and nothing written into it.
    CAccountList list;
    list.Load();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.Save());
    EXPECT_NE(platform::AppendToFileExclusive(PathOf("tessary.log"), "line\r\n"), FileResult::Ok);
    CHostList hosts;
    hosts.Save();
    EXPECT_FALSE(FileExists(PathOf("tessary.log")));
    EXPECT_FALSE(FileExists(PathOf("hosts.dat")));
    std::string reason;
    EXPECT_EQ(platform::CheckFolderTrust(folder, &reason), platform::FolderTrust::Refused);
    EXPECT_NE(reason, "");
}

TEST_F(HostileFilesTest, DataFolderOwnedByAnotherUserIsRefused) {
    if (!MakeUser())
        GTEST_SKIP() << m_skipReason;
    ShareDataFolderWith(m_user);
    ASSERT_EQ(m_user.RunAs([&] {
        WriteWholeFile(PathOf("options.dat"), "Launch\t1\r\n");
        return 0;
    }),
              0);
    // Say the member made the folder themselves: they own it, and can
    // change its mode and what is in it at will.
    ASSERT_EQ(::chown(DataFolder().c_str(), m_user.Uid(), m_user.Gid()), 0);
    CSettingsFile file;
    EXPECT_EQ(file.Load(PathOf("options.dat")), LoadOutcome::Unreadable);
    EXPECT_NE(platform::AppendToFileExclusive(PathOf("status.log"), "line\r\n"), FileResult::Ok);
    EXPECT_FALSE(FileExists(PathOf("status.log")));
    std::string reason;
    EXPECT_EQ(platform::CheckFolderTrust(DataFolder(), &reason), platform::FolderTrust::Refused);
    EXPECT_NE(reason.find("belongs to user " + std::to_string(m_user.Uid())), std::string::npos)
        << reason;
}

TEST_F(HostileFilesTest, DataFolderEveryoneMayWriteIsRefused) {
    if (!MakeUser())
        GTEST_SKIP() << m_skipReason;
    ShareDataFolderWith(m_user);
    ASSERT_EQ(::chmod(DataFolder().c_str(), 02777), 0); // the administrator's mistake
    // Any user, in the group or not, can now put a data file there.
    ASSERT_EQ(m_user.RunAs(
                  [&] {
                      WriteWholeFile(PathOf("hosts.dat"), "Host name\tplanted\r\n");
                      return FileExists(PathOf("hosts.dat")) ? 0 : 1;
                  },
                  COtherUser::Membership::Outsider),
              0);
    CHostList hosts;
    hosts.Load();
    EXPECT_EQ(hosts.GetCount(), 0);
    EXPECT_FALSE(hosts.Save());
    EXPECT_NE(platform::AppendToFileExclusive(PathOf("tessary.log"), "line\r\n"), FileResult::Ok);
    EXPECT_FALSE(FileExists(PathOf("tessary.log")));
    EXPECT_EQ(ReadWholeFile(PathOf("hosts.dat")), "Host name\tplanted\r\n");
}

TEST_F(HostileFilesTest, FolderTrustRules) {
    using platform::CheckFolderTrust;
    using platform::FolderTrust;
    const std::string folder = DataFolder();
    EXPECT_EQ(CheckFolderTrust(folder), FolderTrust::Trusted); // 02770 as created
    EXPECT_EQ(CheckFolderTrust(folder + "/"), FolderTrust::Trusted);
    EXPECT_EQ(CheckFolderTrust(folder + "/gone/deeper"), FolderTrust::Missing);
    EXPECT_EQ(CheckFolderTrust("relative/Olvanse/Tessary"), FolderTrust::Refused);
    EXPECT_EQ(CheckFolderTrust(""), FolderTrust::Refused);
    EXPECT_EQ(CheckFolderTrust(PathOf("file")), FolderTrust::Missing);
    WriteWholeFile(PathOf("file"), "x");
    EXPECT_EQ(CheckFolderTrust(PathOf("file")), FolderTrust::Refused);

    // The folder itself may be group-writable, not writable by all.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(CheckFolderTrust(folder), FolderTrust::Refused);
    ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);

    // A folder above it may not be writable by others, unless sticky (/tmp).
    const std::string vendor = m_appData + "/Olvanse";
    ASSERT_EQ(::chmod(vendor.c_str(), 0757), 0);
    EXPECT_EQ(CheckFolderTrust(folder), FolderTrust::Refused);
    ASSERT_EQ(::chmod(vendor.c_str(), 01777), 0);
    EXPECT_EQ(CheckFolderTrust(folder), FolderTrust::Trusted);
    ASSERT_EQ(::chmod(vendor.c_str(), 0755), 0);

    // A link is looked through: to a trusted folder it is fine, to one that
    // others may change it is not.
    const std::string linked = m_appData + "/linked";
    ASSERT_EQ(::symlink(folder.c_str(), linked.c_str()), 0);
    EXPECT_EQ(CheckFolderTrust(linked), FolderTrust::Trusted);
    const std::string open = m_appData + "/open", openLink = m_appData + "/open-link";
    ASSERT_TRUE(std::filesystem::create_directory(open));
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(::symlink(open.c_str(), openLink.c_str()), 0);
    EXPECT_EQ(CheckFolderTrust(openLink), FolderTrust::Refused);
    ASSERT_TRUE(std::filesystem::create_directory(open + "/below"));
    EXPECT_EQ(CheckFolderTrust(openLink + "/below"), FolderTrust::Refused);

    // Held to the rule of the levels above, the data folder (writable by a
    // group other than root's) is no place to create a folder in.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), 0, 65534), 0);
    }
    EXPECT_EQ(CheckFolderTrust(folder), FolderTrust::Trusted);
    EXPECT_EQ(CheckFolderTrust(folder, nullptr, platform::FolderRole::Above), FolderTrust::Refused);
    EXPECT_EQ(CheckFolderTrust(vendor, nullptr, platform::FolderRole::Above), FolderTrust::Trusted);
}

// The data folder is made again when it has gone (point 12), but never in a
// folder others may change: a link they put there would take the new folder
// (root's, in the service) wherever it points.
TEST_F(HostileFilesTest, DataFolderIsNotMadeInAFolderOthersMayChange) {
    std::filesystem::remove_all(m_appData + "/Olvanse");
    const std::string elsewhere = m_appData + "/elsewhere";
    ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
    ASSERT_EQ(::chmod(m_appData.c_str(), 0777), 0); // anyone may put a link in it
    ASSERT_EQ(::symlink(elsewhere.c_str(), (m_appData + "/Olvanse").c_str()), 0);
    CreateDataFolder();
    CHostList hosts;
    hosts.Add(CHost());
    EXPECT_FALSE(hosts.Save());
    EXPECT_NE(platform::AppendToFileExclusive(PathOf("tessary.log"), "line\r\n"), FileResult::Ok);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    ASSERT_EQ(::chmod(m_appData.c_str(), 0700), 0);
}

TEST_F(HostileFilesTest, RelativeCommonAppDataIsNeverUsed) {
    const std::string workFolder = m_appData + "/work";
    ASSERT_TRUE(std::filesystem::create_directory(workFolder));
    const auto former = std::filesystem::current_path();
    std::filesystem::current_path(workFolder);
    ::setenv("TESSARY_COMMON_APPDATA", "relative-appdata", 1);

    CHostList hosts;
    hosts.Load();
    hosts.Add(CHost());
    const bool saved = hosts.Save();
    CSettingsFile file;
    const LoadOutcome loaded = file.Load(AccountsFilePath());
    const FileResult appended =
        platform::AppendToFileExclusive(GetDataFolder() + "/tessary.log", "line\r\n");

    std::filesystem::current_path(former);
    ::setenv("TESSARY_COMMON_APPDATA", m_appData.c_str(), 1);
    EXPECT_FALSE(saved);
    EXPECT_EQ(loaded, LoadOutcome::Unreadable);
    EXPECT_NE(appended, FileResult::Ok);
    EXPECT_TRUE(std::filesystem::is_empty(workFolder)) << "something was made relative to "
                                                          "the working folder";
}

// --- 7. leftovers of interrupted saves --------------------------------------

namespace {

// A save's temporary file, as a save killed part-way leaves it.
std::string MakeTemporary(const std::string& path, const std::string& suffix) {
    const auto slash = path.rfind('/');
    const std::string temp =
        path.substr(0, slash + 1) + "." + path.substr(slash + 1) + "." + suffix;
    WriteWholeFile(temp, std::string(1000, 'x'));
    return temp;
}

void Age(const std::string& path, std::chrono::seconds by) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const timespec times[2] = {{st.st_atime - by.count(), 0}, {st.st_mtime - by.count(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().front() == '.')
            names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST_F(HostileFilesTest, ASaveKilledPartWayLeavesNothingBehindForGood) {
    const std::string path = PathOf("hosts.dat");
    const std::string big(32 << 20, 'h'); // long enough to be killed while writing it
    ASSERT_EQ(platform::ReplaceFileAtomically(path, "Host name\told\r\n"), FileResult::Ok);
    int killedWhileWriting = 0;
    for (int round = 0; round < 20 && killedWhileWriting < 3; ++round) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::ReplaceFileAtomically(path, big);
            ::_exit(0);
        }
        // Kill it once its temporary file is there.
        for (int i = 0; i < 2000 && Temporaries(DataFolder()).empty(); ++i)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(5ms);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        killedWhileWriting += Temporaries(DataFolder()).empty() ? 0 : 1;
        // The leftover is old news by the next save (the age rule).
        for (const auto& name : Temporaries(DataFolder()))
            Age(DataFolder() + "/" + name, 2 * platform::kLeftoverAge);
        ASSERT_EQ(platform::ReplaceFileAtomically(path, "Host name\tnew\r\n"), FileResult::Ok);
        EXPECT_EQ(Temporaries(DataFolder()), std::vector<std::string>{}) << "round " << round;
    }
    EXPECT_GT(killedWhileWriting, 0) << "no save was caught writing";
    EXPECT_EQ(ReadWholeFile(path), "Host name\tnew\r\n");
}

TEST_F(HostileFilesTest, LoadRemovesLeftoversToo) {
    const std::string path = PathOf("accounts.dat");
    const std::string temp = MakeTemporary(path, "Ab3dE9");
    Age(temp, 2 * platform::kLeftoverAge);
    CAccountList accounts;
    accounts.Load();
    EXPECT_FALSE(FileExists(temp));
}

TEST_F(HostileFilesTest, ATemporaryFileSomeoneStillWritesIsKept) {
    const std::string path = PathOf("hosts.dat");
    // Held: the lock a save holds on its temporary file, here by another
    // process, however old the file looks.
    const std::string held = MakeTemporary(path, "HELD01");
    Age(held, 10 * platform::kLeftoverAge);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(held.c_str(), O_RDWR);
        ::flock(fd, LOCK_EX);
        const char c = 'x';
        (void)!::write(ready[1], &c, 1);
        for (;;)
            ::pause(); // until the test kills it
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // Fresh: not yet locked perhaps (the instant between a save's creating
    // and locking it), so left alone for kLeftoverAge.
    const std::string fresh = MakeTemporary(path, "FRESH1");
    // Not a save's: another name, or a link.
    const std::string other = PathOf(".hosts.dat.toolong1");
    WriteWholeFile(other, "x");
    Age(other, 2 * platform::kLeftoverAge);
    ASSERT_EQ(::symlink(Victim().c_str(), PathOf(".hosts.dat.LINK01").c_str()), 0);

    EXPECT_EQ(platform::RemoveSaveLeftovers(path), 0);
    EXPECT_EQ(platform::ReplaceFileAtomically(path, "Host name\th\r\n"), FileResult::Ok);
    EXPECT_TRUE(FileExists(held));
    EXPECT_TRUE(FileExists(fresh));
    EXPECT_TRUE(FileExists(other));
    EXPECT_TRUE(IsLink(PathOf(".hosts.dat.LINK01")));
    EXPECT_EQ(ReadWholeFile(Victim()), kVictimText);

    ::kill(writer, SIGKILL); // the writer ends, and its lock with it
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(platform::RemoveSaveLeftovers(path), 1);
    EXPECT_FALSE(FileExists(held));
    EXPECT_TRUE(FileExists(fresh));
}

// --- 12. a data folder removed while the program runs ----------------------

TEST_F(HostileFilesTest, SaveMakesARemovedDataFolderAgain) {
    for (const std::string& removed : {m_appData + "/Olvanse", m_appData}) {
        SCOPED_TRACE(removed);
        std::filesystem::remove_all(removed);
        CHostList hosts;
        hosts.Add(CHost());
        EXPECT_TRUE(hosts.Save());
        EXPECT_TRUE(FileExists(HostsFilePath()));
        struct stat st {};
        ASSERT_EQ(::stat(DataFolder().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 02770u);
    }
}
