/*
 * Tests the accounts file reader and the built Corvex server program. The first test parses a
 * settings text into accounts and checks which lines were reported as skipped. The second spawns
 * the program on the demo accounts with its output captured, waits for the port file, logs in over
 * a raw connection, then sends SIGTERM and checks the exit status and the log lines. m_pid ties
 * the spawned program to the fixture's TearDown.
 */
#include "config/settings_file.h"
#include "tests/support/temp_data_folder.h"
#include "tests/tools/raw_client.h"
#include "client/password_digest.h"
#include "tools/corvex_server/accounts_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using namespace std::chrono_literals;

TEST(AccountsFile, ReadsRecordsAndReportsWhatItSkips) {
    CSettingsFile file;
    // A Password line before any User name line belongs to no account, and a Host line with only a
    // name and type lacks its group; both come back in problems, while each User name line starts
    // a new account.
    file.Parse("Password\torphan\r\n"
               "User name\tdemo\r\nPassword\tdemo\r\nSerial\t1a2b3c\r\n"
               "Host\thome.example A home\r\nHost\tmail.example MX work 10.1.2.3\r\n"
               "Host\tbroken A\r\nUpdate code\twork 520\r\n"
               "User name\tsecond\r\nLogin code\t502\r\n");
    std::vector<std::string> problems;
    const auto accounts = AccountsFromSettings(file, problems);
    ASSERT_EQ(accounts.size(), 2u);
    const corvex::Account& demo = accounts[0];
    EXPECT_EQ(demo.userName, "demo");
    // The stored value is the digest of the password "demo", not the password itself.
    EXPECT_EQ(demo.passwordDigest, "fe9d483299598c8a8a7727714d57daa4");
    EXPECT_EQ(demo.serial, "1a2b3c");
    ASSERT_EQ(demo.hosts.size(), 2u);
    EXPECT_EQ(demo.hosts[0].staticAddress, "");
    EXPECT_EQ(demo.hosts[1].group, "work");
    EXPECT_EQ(demo.hosts[1].staticAddress, "10.1.2.3");
    EXPECT_EQ(demo.updateCodes.at("work"), 520);
    EXPECT_EQ(accounts[1].loginCode, 502);
    // An account without a Password line gets the digest of the empty password.
    EXPECT_EQ(accounts[1].passwordDigest, PasswordDigest(""));
    EXPECT_EQ(PasswordDigest(""), "d47674ac2c7e54972b55dccb0338e717");
    EXPECT_THAT(problems,
                testing::ElementsAre("ignored: Password\torphan", "ignored: Host\tbroken A"));
}

class CorvexServerProgram : public TempDataFolder {
protected:
    void TearDown() override {
        // A program left running by a failed check must not outlive the test.
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        TempDataFolder::TearDown();
    }
    pid_t m_pid = 0;
};

// The demo's program: port file, a real login against the sample accounts, a
// log line per command, and a clean exit on SIGTERM.
TEST_F(CorvexServerProgram, ServesTheSampleAccountsUntilTerminated) {
    const std::string portFile = PathOf("port");
    const std::string output = PathOf("output");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's standard output goes to a file so its log lines can be checked after it ends.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> arguments = {CORVEX_SERVER_PROGRAM, "--accounts", CORVEX_DEMO_ACCOUNTS,
                                          "--port-file", portFile};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Waits up to five seconds (500 × 10 ms) for the program to write its port.
    for (int i = 0; i < 500 && !FileExists(portFile); ++i)
        std::this_thread::sleep_for(10ms);
    const int port = std::atoi(ReadWholeFile(portFile).c_str());
    ASSERT_GT(port, 0);
    {
        RawClient client(port);
        const std::string greeting = client.Receive();
        // The login hash depends on the salt in this connection's greeting, so it is computed
        // after reading it.
        const std::string hash = ExpectedLoginHash(PasswordDigest("demo"), GreetingSalt(greeting));
        EXPECT_EQ(client.Exchange("l demo " + hash + "\r\n"), "100 1a2b3c\r\n");
        EXPECT_EQ(client.Exchange("u home\r\n"), "101\r\n");
        client.Send("q\r\n");
        client.Receive();
    }

    ASSERT_EQ(::kill(m_pid, SIGTERM), 0);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 500 && (ended = ::waitpid(m_pid, &status, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(ended, m_pid) << "still running after SIGTERM";
    // Clearing m_pid once the child is reaped keeps TearDown from signalling a pid that may have
    // been reused.
    m_pid = 0;
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string log = ReadWholeFile(output);
    EXPECT_THAT(log, testing::StartsWith("listening on 127.0.0.1:" + std::to_string(port) + "\n"));
    // Commands are logged with the connection's number in brackets, 1 for this first connection.
    EXPECT_THAT(log, testing::HasSubstr("[1] u home\n[1] q\n"));
}
