// tessaryctl as an administrator uses it: a session against the local Corvex
// server, the values it refuses, the password's way in, the file locks it
// shares with the other programs, and the service restart after a change.
#include "client/password_digest.h"
#include "tests/ctl/ctl_program.h"
#include "tests/desktop/systemd_stand_ins.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_data_folder.h"
#include "tools/corvex_server/accounts_file.h"
#include "tools/corvex_server/corvex_server.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The demo's account, as the demo and the real-systemd script serve it.
corvex::Account DemoAccount() {
    std::vector<corvex::Account> accounts;
    std::vector<std::string> problems;
    LoadAccountsFile(TESSARY_DEMO_ACCOUNTS, accounts, problems);
    // With no account loaded, a default-constructed Account is returned; otherwise only the first
    // account is returned.
    return accounts.empty() ? corvex::Account() : accounts.front();
}

// Builds one hosts.dat record as tessaryctl writes it: a TAB between key and value, CR LF after
// each line, Account ID fixed at 0 and Interface number at -1. Address type 2 with an address is
// what the list shows as static, and 0 with an empty address as automatic.
std::string HostRecord(const std::string& name, const std::string& type, const std::string& group,
                       int addressType, const std::string& address, int noUpdates) {
    return "Host name\t" + name + "\r\nAccount ID\t0\r\nHost type\t" + type + "\r\nGroup\t" +
           group + "\r\nAddress type\t" + std::to_string(addressType) +
           "\r\nInterface number\t-1\r\nIP address\t" + address + "\r\nNo updates\t" +
           std::to_string(noUpdates) + "\r\n";
}

// Each line without its time stamp and TAB.
std::string WithoutTimeStamps(const std::string& text) {
    std::string result;
    size_t start = 0;
    // Lines are cut at LF only; a text ending in LF gives no empty last line, because start then
    // equals the size.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // A line with no TAB is kept whole, since find gives npos and npos + 1 wraps to 0. For
        // example, "stamp<TAB>Logged out." becomes "Logged out.".
        result += line.substr(line.find('\t') + 1) + "\n";
        start = end + 1;
    }
    return result;
}

// Each test gets a fresh data folder from TempDataFolder and a server on a local port; tessaryctl
// reaches it through m_port passed with --port.
class CtlTest : public TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        // ASSERT here stops the test when the server cannot start, before any tessaryctl run.
        ASSERT_TRUE(m_server.Start());
        m_port = std::to_string(m_server.Port());
    }
    void TearDown() override {
        m_server.Stop();
        TempDataFolder::TearDown();
    }
    // The demo account, its password on standard input.
    CtlResult AddDemoAccount() {
        // The password goes in through standard input as the line demo; the stored file holds only
        // its digest, as AccountsFile shows.
        return RunCtl({"accounts", "add", "demo", "--server", "127.0.0.1", "--port", m_port,
                       "--password-stdin"},
                      "demo\n");
    }
    // The exact accounts.dat text for the demo account at this server's port; only the serial
    // differs between before and after a host fetch.
    std::string AccountsFile(const std::string& serial) const {
        return "Account ID\t0\r\nSerial\t" + serial + "\r\nUser name\tdemo\r\nPassword\t" +
               PasswordDigest("demo") + "\r\nUpdate server\t127.0.0.1\r\nUpdate port\t" + m_port +
               "\r\n";
    }

    // Holds the demo account as its only account, and is constructed before SetUp starts it.
    corvex::Server m_server{{DemoAccount()}};
    std::string m_port;
};

TEST_F(CtlTest, SessionAddsAccountFetchesAndChangesHostsUpdatesAndShowsStatus) {
    CtlResult added = AddDemoAccount();
    EXPECT_EQ(added.exitStatus, 0) << added.err;
    EXPECT_EQ(added.out, "Added the account demo (id 0) at 127.0.0.1:" + m_port + ".\n");
    // Before any fetch, the serial is stored as none.
    EXPECT_EQ(ReadWholeFile(PathOf("accounts.dat")), AccountsFile("none"));

    CtlResult fetched = RunCtl({"hosts", "fetch"});
    EXPECT_EQ(fetched.exitStatus, 0) << fetched.err;
    EXPECT_EQ(fetched.out, "Connecting to server... (127.0.0.1:" + m_port +
                               ")\n"
                               "Received welcome message.\n"
                               "Logging in... (demo@127.0.0.1)\n"
                               "Retrieving hosts from the server...\n"
                               "Retreived new host from the server. (home.corvex.example)\n"
                               "Retreived new host from the server. (media.corvex.example)\n"
                               "Retreived new host from the server. (office.corvex.example)\n"
                               "Retreived new host from the server. (mail.corvex.example)\n"
                               "Finished retrieving hosts from the server.\n"
                               "Logging out..\n"
                               "Logged out.\n");
    // The fetch replaces the serial with the one the server handed out; the rest of the record is
    // unchanged.
    EXPECT_EQ(ReadWholeFile(PathOf("accounts.dat")), AccountsFile("1a2b3c"));

    CtlResult listed = RunCtl({"hosts", "list"});
    EXPECT_EQ(listed.exitStatus, 0);
    // Columns are padded to their widest entry; address type 0 shows as automatic, and 2 as static
    // followed by its address.
    EXPECT_EQ(listed.out,
              "ACCOUNT  HOST                   TYPE  GROUP  ADDRESS            NO UPDATES\n"
              "demo     home.corvex.example    A     home   automatic          no\n"
              "demo     media.corvex.example   A     home   automatic          no\n"
              "demo     office.corvex.example  A     work   automatic          no\n"
              "demo     mail.corvex.example    MX    work   static 192.0.2.25  no\n");

    // The host dialog's rule: the whole group "home" follows.
    CtlResult changed = RunCtl({"hosts", "set", "HOME.corvex.example", "--no-updates", "yes"});
    EXPECT_EQ(changed.exitStatus, 0) << changed.err;
    EXPECT_EQ(changed.out, "Set group home (home.corvex.example, media.corvex.example): address "
                           "automatic, no updates yes.\n");
    // Only home and media carry No updates 1, and the name was matched without regard to case,
    // HOME against home.
    EXPECT_EQ(ReadWholeFile(PathOf("hosts.dat")),
              HostRecord("home.corvex.example", "A", "home", 0, "", 1) +
                  HostRecord("media.corvex.example", "A", "home", 0, "", 1) +
                  HostRecord("office.corvex.example", "A", "work", 0, "", 0) +
                  HostRecord("mail.corvex.example", "MX", "work", 2, "192.0.2.25", 0));

    // Drops the fetch's lines so that the count below covers only this update.
    m_server.ClearReceived();
    CtlResult updated = RunCtl({"update"});
    EXPECT_EQ(updated.exitStatus, 0) << updated.err;
    const std::string runLines = "Connecting to server... (127.0.0.1:" + m_port +
                                 ")\n"
                                 "Received welcome message.\n"
                                 "Logging in... (demo@127.0.0.1)\n"
                                 "Updating hosts...\n"
                                 "Skipping update (home.corvex.example)\n"
                                 "Skipping update (media.corvex.example)\n"
                                 "Update successful. (office.corvex.example)\n"
                                 "Host is up to date (mail.corvex.example)\n"
                                 "Logging out..\n"
                                 "Logged out.\n";
    EXPECT_EQ(updated.out, runLines);
    // Waits until the server is done with the connection, so that the received lines below are
    // complete.
    ASSERT_TRUE(m_server.WaitUntilIdle());
    const auto received = m_server.ReceivedLines();
    ASSERT_EQ(received.size(), 3u);
    // The single update line is for group work only; home is skipped because its hosts have no
    // updates set.
    EXPECT_EQ(received[1], "u work");

    CtlResult status = RunCtl({"status"});
    EXPECT_EQ(status.exitStatus, 0);
    // status repeats the last update run's lines, each preceded by a time stamp and a TAB.
    EXPECT_EQ(WithoutTimeStamps(status.out), runLines);
    // The stamp at the start of the output has slashes at offsets 2 and 5, as in a two-digit,
    // slash-separated date.
    EXPECT_EQ(status.out.substr(2, 1) + status.out.substr(5, 1), "//");
}

TEST_F(CtlTest, UpdateFailsWhenAHostIsNotUpdated) {
    corvex::Account demo = DemoAccount();
    // The server answers 400 for group work, so office.corvex.example is not updated.
    demo.updateCodes["work"] = 400;
    m_server.SetAccounts({demo});
    ASSERT_EQ(AddDemoAccount().exitStatus, 0);
    CtlResult updated = RunCtl({"update"});
    // A failed host gives exit status 1, after the run's lines are printed.
    EXPECT_EQ(updated.exitStatus, 1);
    EXPECT_NE(updated.out.find("Could not update. Please try again later. (office.corvex.example)"),
              std::string::npos)
        << updated.out;
    EXPECT_EQ(updated.err, "tessaryctl: not every host was updated: see the lines above\n");

    // With the server stopped, the connection fails and the exit status is again 1.
    m_server.Stop(); // nothing to connect to
    updated = RunCtl({"update"});
    EXPECT_EQ(updated.exitStatus, 1);
    EXPECT_NE(updated.out.find("Failed to connect to server."), std::string::npos) << updated.out;
}

TEST_F(CtlTest, RefusesWhatTheAccountDialogRefuses) {
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        std::string err;
    };
    const std::string help = " (see tessaryctl --help)\n";
    // Status 2 is for arguments refused before anything is done; 1 is for an account or host that
    // does not exist in the empty data folder.
    const Case cases[] = {
        {{"accounts", "add", "u", "--port", "0"},
         2,
         "tessaryctl: --port 0: Please enter an integer between 1 and 65535.\n"},
        {{"accounts", "add", "u", "--port=65536"},
         2,
         "tessaryctl: --port 65536: Please enter an integer between 1 and 65535.\n"},
        {{"accounts", "add", "u", "--port", "x80"},
         2,
         "tessaryctl: --port x80: Please enter an integer.\n"},
        {{"accounts", "add", "a\tb"},
         2,
         "tessaryctl: The user name cannot contain tabs or line breaks.\n"},
        {{"accounts", "add", "  "}, 2, "tessaryctl: The user name cannot be empty.\n"},
        {{"accounts", "add", "u", "--server", "a\nb"},
         2,
         "tessaryctl: The update server cannot contain tabs or line breaks.\n"},
        {{"accounts", "add", "u", "--server", ""},
         2,
         "tessaryctl: The update server cannot be empty.\n"},
        {{"accounts", "change", "demo", "--port", "70000"},
         2,
         "tessaryctl: --port 70000: Please enter an integer between 1 and 65535.\n"},
        // A password typed on the command line is refused and not repeated.
        {{"accounts", "add", "u", "--password=hunter2"},
         2,
         "tessaryctl: unknown option --password" + help},
        {{"accounts", "add"}, 2, "tessaryctl: accounts add takes one user name" + help},
        {{"hosts", "set", "h", "--no-updates", "maybe"},
         2,
         "tessaryctl: --no-updates takes yes or no, not maybe" + help},
        {{"hosts", "set", "h", "--address", "-1"},
         2,
         "tessaryctl: --address takes automatic or an adapter's number (tessaryctl adapters), "
         "not -1" +
             help},
        {{"frobnicate"}, 2, "tessaryctl: no command frobnicate" + help},
        {{}, 2, "tessaryctl: a command is needed" + help},
        {{"accounts", "remove", "nobody"},
         1,
         "tessaryctl: no account nobody (tessaryctl accounts list shows them)\n"},
        {{"hosts", "set", "nowhere.example", "--no-updates", "yes"},
         1,
         "tessaryctl: no host nowhere.example (tessaryctl hosts list shows them)\n"},
    };
    for (const Case& c : cases) {
        // A label such as [accounts][add][  ] makes blanks, tabs and empty arguments visible in a
        // failure message.
        std::string shown;
        for (const auto& a : c.arguments)
            shown += "[" + a + "]";
        // Every case gets a password on standard input, so a case that reads it does not wait; no
        // refused case may create accounts.dat.
        CtlResult result = RunCtl(c.arguments, "secret\n");
        EXPECT_EQ(result.exitStatus, c.exitStatus) << shown;
        EXPECT_EQ(result.err, c.err) << shown;
        EXPECT_FALSE(FileExists(PathOf("accounts.dat"))) << shown;
    }
    // The edges that pass: the port's range ends, and a port as the dialog
    // reads it (its leading digits).
    for (const char* port : {"1", "65535", "8080abc"}) {
        EXPECT_EQ(
            RunCtl({"accounts", "add", "u", "--port", port, "--password-stdin"}, "pw\n").exitStatus,
            0)
            << port;
    }
    // The three adds got ids 0, 1 and 2 in order with the default update server, and 8080abc was
    // stored as 8080.
    EXPECT_EQ(RunCtl({"accounts", "list"}).out, "ID  USER  UPDATE SERVER       PORT   SERIAL\n"
                                                "0   u     update.corvex.test  1      none\n"
                                                "1   u     update.corvex.test  65535  none\n"
                                                "2   u     update.corvex.test  8080   none\n");
}

TEST_F(CtlTest, PasswordNeverOnTheCommandLine) {
    // CtlChild keeps standard input open, so the process stays alive while its command line is
    // read.
    CtlChild child({"accounts", "add", "demo", "--password-stdin"});
    // Once it is tessaryctl (after exec), it waits for the password.
    std::string commandLine;
    // Up to 500 tries 10 ms apart, about 5 seconds in all.
    for (int i = 0; i < 500 && commandLine.find("accounts add") == std::string::npos; ++i) {
        std::this_thread::sleep_for(10ms);
        commandLine = CommandLineOf(child.Pid());
    }
    // The trailing blank comes from the NUL after the last argument; the password is absent
    // because it only goes through the pipe.
    EXPECT_EQ(commandLine,
              std::string(TESSARY_CTL_PROGRAM) + " accounts add demo --password-stdin ");
    // A password with a blank shows that the whole line is taken, not only its first word.
    CtlResult result = child.Finish("s3cret pass\n");
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const std::string stored = ReadWholeFile(PathOf("accounts.dat"));
    EXPECT_NE(stored.find("Password\t" + PasswordDigest("s3cret pass") + "\r\n"),
              std::string::npos);
    // Neither the file nor either output stream may hold any part of the plain password.
    for (const std::string& text : {stored, result.out, result.err})
        EXPECT_EQ(text.find("s3cret"), std::string::npos);

    // Without a terminal it asks for nothing and says how to pipe it in.
    result = RunCtl({"accounts", "change", "demo", "--password"});
    // The child runs in a session of its own and so has no terminal to prompt on; it exits with
    // status 1 and leaves the file untouched.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("--password-stdin"), std::string::npos) << result.err;
    EXPECT_EQ(ReadWholeFile(PathOf("accounts.dat")), stored);
    // An empty standard input is no password.
    result = RunCtl({"accounts", "change", "demo", "--password-stdin"}, "");
    // An empty input reaches tessaryctl as end of file at once.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(ReadWholeFile(PathOf("accounts.dat")), stored);
}

// Another opener (the service, the desktop client) holding accounts.dat.
TEST_F(CtlTest, WaitsForTheFileLockAndNeverWritesPastIt) {
    ASSERT_EQ(AddDemoAccount().exitStatus, 0);
    const std::string before = ReadWholeFile(PathOf("accounts.dat"));
    // A separate open of the file, so this lock stands against tessaryctl's own open of the same
    // file.
    const int fd = ::open(PathOf("accounts.dat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Held through the whole first run, so tessaryctl gives up after its wait and reports it.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    CtlResult held = RunCtl({"accounts", "change", "demo", "--port", "4000"});
    EXPECT_EQ(held.exitStatus, 1);
    EXPECT_EQ(held.err, "tessaryctl: " + PathOf("accounts.dat") +
                            ": held by another program the whole time; try again; nothing was "
                            "changed (see tessaryctl check)\n");
    // The refused change left the file byte for byte as before.
    EXPECT_EQ(ReadWholeFile(PathOf("accounts.dat")), before);

    // A lock held for a moment is waited for.
    std::thread release([fd] {
        std::this_thread::sleep_for(100ms);
        ::flock(fd, LOCK_UN);
    });
    CtlResult waited = RunCtl({"accounts", "change", "demo", "--port", "4000"});
    // Joined before close, so the thread's LOCK_UN acts on a descriptor that is still open.
    release.join();
    ::close(fd);
    EXPECT_EQ(waited.exitStatus, 0) << waited.err;
    EXPECT_NE(ReadWholeFile(PathOf("accounts.dat")).find("Update port\t4000\r\n"),
              std::string::npos);
}

TEST_F(CtlTest, RestartsTheServiceAfterAChangeOnlyWhenItRuns) {
    const std::string isActive = "systemctl is-active --quiet Tessary.service";
    const std::string restart = "systemctl restart Tessary.service";
    struct Case {
        const char* what;
        bool systemdRuns;
        std::vector<std::string> failing;
        std::string requests;
        int exitStatus;
        std::string out;
    };
    const std::string changed = "Auto Refresh is off.\n";
    // A stopped service, where is-active fails, is not restarted; without systemd nothing is
    // asked; a refused restart still prints the change but exits with 1.
    const Case cases[] = {
        {"running",
         true,
         {},
         isActive + "\n" + restart + "\n",
         0,
         changed + "Restarted the service (Tessary.service): it reads the change now.\n"},
        {"stopped", true, {isActive}, isActive + "\n", 0, changed},
        {"no systemd", false, {}, "", 0, changed},
        {"restart refused", true, {restart}, isActive + "\n" + restart + "\n", 1, changed},
    };
    for (const Case& c : cases) {
        CSystemdStandIns standIns;
        standIns.SetSystemdRunning(c.systemdRuns);
        for (const auto& request : c.failing)
            standIns.FailRequest(request);
        // The cases share one data folder, so from the second case on the option is already off;
        // the restart is requested all the same.
        CtlResult result = RunCtl({"options", "set", "auto-refresh", "off"});
        EXPECT_EQ(result.exitStatus, c.exitStatus) << c.what;
        EXPECT_EQ(result.out, c.out) << c.what;
        EXPECT_EQ(standIns.RequestLog(), c.requests) << c.what;
        // Error output is expected exactly when the status is nonzero.
        EXPECT_EQ(result.err.empty(), c.exitStatus == 0) << c.what << ": " << result.err;
        // The option is stored even when the restart is refused.
        EXPECT_NE(ReadWholeFile(PathOf("options.dat")).find("Auto Refresh\t0\r\n"),
                  std::string::npos);
    }
    // Looking changes nothing, so it restarts nothing.
    CSystemdStandIns standIns;
    EXPECT_EQ(RunCtl({"options", "show"}).exitStatus, 0);
    EXPECT_EQ(RunCtl({"accounts", "list"}).exitStatus, 0);
    EXPECT_EQ(standIns.RequestLog(), "");
}

TEST(CtlProgram, LinksNoQt) {
    // Reads the built program's bytes and searches them for library names.
    const std::string program = ReadWholeFile(TESSARY_CTL_PROGRAM);
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.find("libQt"), std::string::npos);
    EXPECT_NE(program.find("libcrypto"), std::string::npos); // the check does see names
}

} // namespace

namespace {

// A user who may not use the data folder is told about the group and the
// new log-in; a member of the folder's group works in it. As root only.
TEST_F(CtlTest, NonMembersAreToldAboutTheGroup) {
    // A non-empty reason from WhyNot skips the test.
    if (!COtherUser::WhyNot().empty())
        GTEST_SKIP() << COtherUser::WhyNot();
    COtherUser user;
    ASSERT_TRUE(user.Create());
    if (const std::string why = user.WhyCannotRun(TESSARY_CTL_PROGRAM); !why.empty())
        GTEST_SKIP() << why;
    // The folders as the package makes them, the data folder in the user's group.
    ::chmod(m_appData.c_str(), 0755);
    ::chmod((m_appData + "/Olvanse").c_str(), 0755);
    // Root owns the data folder and the other user's group holds it; 02770 gives owner and group
    // full access and others none, and the set-group-ID bit gives new files that group.
    ASSERT_EQ(::chown(DataFolder().c_str(), 0, user.Gid()), 0);
    ::chmod(DataFolder().c_str(), 02770);

    const std::string refusal =
        "tessaryctl: you may not read the data folder " + DataFolder() + ": ";
    auto listAccounts = [&] {
        CtlResult result = RunCtl({"accounts", "list"});
        const bool told = result.err.starts_with(refusal) &&
                          result.err.find("group tessary") != std::string::npos &&
                          result.err.find("run as root") != std::string::npos;
        // Packs both results into one number: exit status 1 with the full message gives 10, and 1
        // without it gives 11.
        return result.exitStatus * 10 + (told ? 0 : 1);
    };
    // Outside the group, the command is refused with 1 and the message names the group and the new
    // log-in.
    EXPECT_EQ(user.RunAs(listAccounts, COtherUser::Membership::Outsider), 10);
    auto addAccount = [] {
        return RunCtl({"accounts", "add", "member", "--password-stdin"}, "pw\n").exitStatus;
    };
    // In the group, the add succeeds and writes into the shared folder.
    EXPECT_EQ(user.RunAs(addAccount, COtherUser::Membership::Member), 0);
    EXPECT_NE(ReadWholeFile(PathOf("accounts.dat")).find("User name\tmember\r\n"),
              std::string::npos);
}

} // namespace
