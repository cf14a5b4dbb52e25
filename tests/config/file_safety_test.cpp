// A save must never leave a half-written file, and an opener must never see
// one, whether the saver is killed or merely busy in another process or thread.
#include "config/account_list.h"
#include "config/settings_file.h"

#include "tests/support/temp_data_folder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Builds a list of pairs keyed by the letter and an index, each with a value of 40 copies of the
// letter; MakeList('a', 3) holds a0, a1 and a2, each with value "aaaa…a". The tests give the two
// lists different counts so that neither one's bytes start the other's.
CSettingsFile MakeList(char letter, int pairs) {
    CSettingsFile file;
    for (int i = 0; i < pairs; ++i)
        file.Add(std::string(1, letter) + std::to_string(i), std::string(40, letter));
    return file;
}

// Saves the two lists by turns; returns how many saves did not land.
int SaveByTurns(const std::string& path, const CSettingsFile& a, const CSettingsFile& b,
                int saves) {
    int failures = 0;
    for (int i = 0; i < saves; ++i)
        failures += (i % 2 == 0 ? a : b).Save(path) ? 0 : 1;
    return failures;
}

// Holds an exclusive lock on the file for the given time, as another opener.
void HoldFile(const std::string& path, std::chrono::milliseconds duration) {
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // flock works on a read-only descriptor; if open or flock fails, the ASSERT returns early and
    // no lock is held.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::this_thread::sleep_for(duration);
    ::close(fd);
}

} // namespace

class FileSafetyTest : public TempDataFolder {};

TEST_F(FileSafetyTest, SaveKilledPartWayLeavesTheOldOrTheNewFile) {
    const std::string path = PathOf("accounts.dat");
    const CSettingsFile a = MakeList('a', 3000), b = MakeList('b', 5000);
    ASSERT_TRUE(a.Save(path));
    // A fixed seed makes the kill times repeat from run to run.
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With 1 << 30 saves the child keeps saving until it is killed.
            SaveByTurns(path, b, a, 1 << 30);
            ::_exit(0);
        }
        // A delay of 0 to 19999 microseconds lands the kill at varying points of a save.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string stored = ReadWholeFile(path);
        // Whole-file equality rules out a truncated file and a mix of the two lists.
        ASSERT_TRUE(stored == a.Serialize() || stored == b.Serialize())
            << "round " << round << ": " << stored.size() << " bytes";
    }
}

TEST_F(FileSafetyTest, ConcurrentLoadsNeverSeeAPartialFileAndNoSaveIsLost) {
    const std::string path = PathOf("hosts.dat");
    const CSettingsFile a = MakeList('a', 2000), b = MakeList('b', 3000);
    ASSERT_TRUE(a.Save(path));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The count is capped because only the low 8 bits of an exit status survive; 256 failures
    // would otherwise read as 0.
    if (child == 0)
        ::_exit(std::min(SaveByTurns(path, b, a, 400), 100));

    int loads = 0, partial = 0, unreadable = 0;
    for (;;) {
        int status = 0;
        // Polling before the load means the last load runs after the child has ended, so it sees
        // the final file.
        pid_t done = ::waitpid(child, &status, WNOHANG);
        CSettingsFile loaded;
        LoadOutcome outcome = loaded.Load(path);
        ++loads;
        // A load that failed is counted apart from one that read a list matching neither a nor b.
        if (outcome != LoadOutcome::Loaded)
            ++unreadable;
        else if (loaded.Serialize() != a.Serialize() && loaded.Serialize() != b.Serialize())
            ++partial;
        if (done == child) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that did not land";
            break;
        }
    }
    EXPECT_EQ(partial, 0) << "of " << loads << " loads";
    EXPECT_EQ(unreadable, 0) << "of " << loads << " loads";
    // The last save (the 400th, list a) is what stands.
    EXPECT_EQ(ReadWholeFile(path), a.Serialize());
}

TEST_F(FileSafetyTest, ThreadsOfOneProcessExcludeEachOtherToo) {
    const std::string path = PathOf("options.dat");
    const CSettingsFile a = MakeList('a', 1000), b = MakeList('b', 1500);
    ASSERT_TRUE(a.Save(path));
    int saveFailures = 0, badLoads = 0;
    // Each counter is written by one thread only and read after both joins.
    std::thread saver([&] { saveFailures = SaveByTurns(path, b, a, 200); });
    std::thread loader([&] {
        for (int i = 0; i < 400; ++i) {
            CSettingsFile loaded;
            if (loaded.Load(path) != LoadOutcome::Loaded ||
                (loaded.Serialize() != a.Serialize() && loaded.Serialize() != b.Serialize()))
                ++badLoads;
        }
    });
    saver.join();
    loader.join();
    EXPECT_EQ(saveFailures, 0);
    EXPECT_EQ(badLoads, 0);
}

TEST_F(FileSafetyTest, LoadWaitsBrieflyForAFileHeldByAnotherOpener) {
    const std::string path = PathOf("options.dat");
    ASSERT_TRUE(MakeList('a', 3).Save(path));
    // The holder keeps the lock for 100 ms after the 20 ms start, so Load must wait about 80 ms
    // and still succeed.
    std::thread holder(HoldFile, path, std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CSettingsFile loaded;
    EXPECT_EQ(loaded.Load(path), LoadOutcome::Loaded);
    EXPECT_EQ(loaded.GetCount(), 3);
    holder.join();
}

TEST_F(FileSafetyTest, ListWhoseFileCouldNotBeReadDoesNotOverwriteIt) {
    const std::string stored = "Account ID\t0\r\nSerial\tabc\r\nUser name\tkeep\r\n";
    WriteWholeFile(AccountsFilePath(), stored);
    // An 800 ms hold outlasts the load's wait, so the load gives up and leaves the list empty.
    std::thread holder(HoldFile, AccountsFilePath(), std::chrono::milliseconds(800));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CAccountList accounts;
    accounts.Load();
    holder.join();
    EXPECT_EQ(accounts.GetCount(), 0);
    accounts.Add(CAccount(accounts, "new", "d", "s", 1));
    // A list whose file could not be read refuses to save, which keeps the stored text.
    EXPECT_FALSE(accounts.Save());
    EXPECT_EQ(ReadWholeFile(AccountsFilePath()), stored);
}

TEST_F(FileSafetyTest, SaveKeepsTheStoredModeAndCreatesPrivateFiles) {
    const std::string path = PathOf("accounts.dat");
    ASSERT_TRUE(MakeList('a', 1).Save(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // A newly created data file gets 0660.
    EXPECT_EQ(st.st_mode & 07777, 0660u);

    // Once the mode is changed to 0640, the next save keeps it rather than resetting it to 0660.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(MakeList('b', 1).Save(path));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ASSERT_EQ(::stat(GetDataFolder().c_str(), &st), 0);
    // The folder's 02770 includes the set-group-ID bit, so files made in it take the folder's
    // group.
    EXPECT_EQ(st.st_mode & 07777, 02770u);
}
