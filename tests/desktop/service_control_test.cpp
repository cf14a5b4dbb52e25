// Installing and controlling the service, against recording stand-ins for
// systemctl and pkexec: the requests each operation sends, in order, and the
// unit file it leaves.
#include "service_control/service_control.h"
#include "platform/child_process.h"
#include "platform/program_paths.h"
#include "service/service_unit.h"
#include "tests/desktop/systemd_stand_ins.h"
#include "tests/support/temp_data_folder.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kHelper = TESSARY_SERVICE_HELPER;

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The unit the client installs: the service program beside the program that
// installs it.
std::string UnitBeside(const std::string& program) {
    return ServiceUnitText(ServiceProgramBeside(program));
}

unsigned FileMode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A client running as root takes the unit steps itself.
class ServiceControlAsRoot : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the client takes the unit steps itself only as root";
        if (const std::string why = WhyTheBuildCannotBeInstalled(platform::OwnProgramPath());
            !why.empty())
            GTEST_SKIP() << why;
    }
};

// The helper acts only as root, and only on a build that root alone controls.
std::string WhyTheHelperCannotInstall() {
    if (::geteuid() != 0)
        return "the helper acts only as root";
    return WhyTheBuildCannotBeInstalled(kHelper);
}

struct OperationCase {
    const char* name;
    std::function<bool()> operation;
    bool unitInstalled;               // the unit file is there before
    std::vector<std::string> failing; // requests the stand-ins fail
    std::string requests;
    bool result;
    bool unitAfter;
};

TEST_F(ServiceControlAsRoot, EachOperationSendsItsRequestsInOrder) {
    const std::string reload = "systemctl daemon-reload";
    const std::string enable = "systemctl enable Tessary.service";
    const std::string disable = "systemctl disable Tessary.service";
    const std::string start = "systemctl start Tessary.service";
    const std::string stop = "systemctl stop --no-block Tessary.service";
    const std::string stopAndWait = "systemctl stop Tessary.service";
    const OperationCase cases[] = {
        {"install", InstallService, false, {}, Lines({reload, enable}), true, true},
        {"install over an installed unit",
         InstallService,
         true,
         {},
         Lines({reload, enable}),
         true,
         true},
        // A unit that systemd did not take is taken away again.
        {"install, reload fails",
         InstallService,
         false,
         {reload},
         Lines({reload, reload}),
         false,
         false},
        {"install, enable fails",
         InstallService,
         false,
         {enable},
         Lines({reload, enable, reload}),
         false,
         false},
        // Removing stops the service first: it would run on with its unit gone.
        {"remove", RemoveService, true, {}, Lines({stopAndWait, disable, reload}), true, false},
        {"remove, stop fails",
         RemoveService,
         true,
         {stopAndWait},
         Lines({stopAndWait}),
         false,
         true},
        {"remove, disable fails",
         RemoveService,
         true,
         {disable},
         Lines({stopAndWait, disable}),
         false,
         true},
        {"remove without a unit", RemoveService, false, {}, "", false, false},
        {"remove, reload fails",
         RemoveService,
         true,
         {reload},
         Lines({stopAndWait, disable, reload}),
         false,
         false},
        {"start", StartService, true, {}, Lines({start}), true, true},
        {"start fails", StartService, true, {start}, Lines({start}), false, true},
        {"stop", StopService, true, {}, Lines({stop}), true, true},
        {"stop fails", StopService, true, {stop}, Lines({stop}), false, true},
        {"restart", RestartService, true, {}, Lines({stop, start}), true, true},
        {"restart, stop fails", RestartService, true, {stop}, Lines({stop, start}), false, true},
        {"restart, start fails", RestartService, true, {start}, Lines({stop, start}), false, true},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemdStandIns standIns;
        if (c.unitInstalled)
            WriteWholeFile(standIns.UnitFilePath(), "[Unit]\n");
        for (const std::string& request : c.failing)
            standIns.FailRequest(request);

        EXPECT_EQ(c.operation(), c.result);
        EXPECT_EQ(standIns.RequestLog(), c.requests);
        EXPECT_EQ(FileExists(standIns.UnitFilePath()), c.unitAfter);
    }
}

TEST_F(ServiceControlAsRoot, InstalledUnitRunsTheServiceBesideTheClientAndSystemdAcceptsIt) {
    CSystemdStandIns standIns;
    ASSERT_TRUE(InstallService());
    const std::string unit = standIns.UnitFilePath();
    const std::string self = platform::OwnProgramPath();
    EXPECT_EQ(ReadWholeFile(unit), UnitBeside(self));
    EXPECT_EQ(FileMode(unit), 0644u);
    ASSERT_TRUE(FileExists(ServiceProgramBeside(self))) << "the test runs beside Tessarysvc";
    // The manual page named in Documentation= comes with the package.
    EXPECT_TRUE(platform::RunProgram("/usr/bin/systemd-analyze", {"verify", "--man=no", unit},
                                     std::chrono::seconds(60)));

    ASSERT_TRUE(RemoveService());
    EXPECT_FALSE(FileExists(unit));
}

// What the service control manager refusing to open becomes: every
// operation fails without asking systemd anything.
TEST_F(ServiceControlAsRoot, NothingIsAskedWhenSystemdIsNotRunning) {
    CSystemdStandIns standIns;
    standIns.SetSystemdRunning(false);
    WriteWholeFile(standIns.UnitFilePath(), "[Unit]\n");
    for (auto operation :
         {InstallService, RemoveService, StartService, StopService, RestartService})
        EXPECT_FALSE(operation());
    EXPECT_EQ(standIns.RequestLog(), "");
    EXPECT_EQ(ReadWholeFile(standIns.UnitFilePath()), "[Unit]\n");
}

// Runs the operation in a child process as an unprivileged user ("nobody"
// as its effective user when this process is root) and gives its result; nullopt when the child
// could not get there.
std::optional<bool> AsUnprivilegedUser(const std::function<bool()>& operation) {
    constexpr int kCannotRun = 3;
    pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            // Root stays the real user, so that the pkexec stand-in can make
            // the helper root again, as the real pkexec does.
            if (nobody == nullptr || ::setgroups(0, nullptr) != 0 ||
                ::setresgid(0, nobody->pw_gid, 0) != 0 || ::setresuid(0, nobody->pw_uid, 0) != 0)
                ::_exit(kCannotRun);
            ::prctl(PR_SET_DUMPABLE, 1);
        }
        if (::access(kHelper, X_OK) != 0)
            ::_exit(kCannotRun);
        ::_exit(operation() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == kCannotRun)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

// A client that is not root has its helper write and remove the unit,
// through pkexec; it starts and stops the service by itself.
TEST(UnprivilegedServiceControl, InstallsAndRemovesThroughTheHelper) {
    if (const std::string why = WhyTheHelperCannotInstall(); !why.empty())
        GTEST_SKIP() << why;
    CSystemdStandIns standIns;
    standIns.OpenToEveryone();
    const std::string helper = kHelper;

    std::optional<bool> installed = AsUnprivilegedUser(InstallService);
    if (!installed)
        GTEST_SKIP() << "an unprivileged user cannot run " << helper;
    EXPECT_TRUE(*installed);
    EXPECT_EQ(standIns.RequestLog(),
              Lines({"pkexec " + helper + " install", "systemctl daemon-reload",
                     "systemctl enable Tessary.service"}));
    EXPECT_EQ(ReadWholeFile(standIns.UnitFilePath()), UnitBeside(helper));

    standIns.ClearRequests();
    EXPECT_EQ(AsUnprivilegedUser(RestartService), true);
    EXPECT_EQ(standIns.RequestLog(), Lines({"systemctl stop --no-block Tessary.service",
                                            "systemctl start Tessary.service"}));

    standIns.ClearRequests();
    EXPECT_EQ(AsUnprivilegedUser(RemoveService), true);
    EXPECT_EQ(standIns.RequestLog(),
              Lines({"pkexec " + helper + " remove", "systemctl stop Tessary.service",
                     "systemctl disable Tessary.service", "systemctl daemon-reload"}));
    EXPECT_FALSE(FileExists(standIns.UnitFilePath()));

    // The administrator refuses: nothing happens.
    standIns.ClearRequests();
    standIns.FailRequest("pkexec " + helper + " install");
    EXPECT_EQ(AsUnprivilegedUser(InstallService), false);
    EXPECT_EQ(standIns.RequestLog(), Lines({"pkexec " + helper + " install"}));
    EXPECT_FALSE(FileExists(standIns.UnitFilePath()));

    // No password is asked for when systemd does not run the machine.
    standIns.ClearRequests();
    standIns.SetSystemdRunning(false);
    EXPECT_EQ(AsUnprivilegedUser(InstallService), false);
    EXPECT_EQ(standIns.RequestLog(), "");
}

int RunHelper(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(kHelper)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::freopen("/dev/null", "w", stderr); // the usage line of a refusal
        ::execv(kHelper, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServiceHelper, TakesItsTwoVerbsAndNothingElse) {
    if (const std::string why = WhyTheHelperCannotInstall(); !why.empty())
        GTEST_SKIP() << why;
    CSystemdStandIns standIns;
    EXPECT_EQ(RunHelper({"install"}), 0);
    EXPECT_EQ(ReadWholeFile(standIns.UnitFilePath()), UnitBeside(kHelper));
    EXPECT_EQ(RunHelper({"remove"}), 0);
    EXPECT_FALSE(FileExists(standIns.UnitFilePath()));
    EXPECT_EQ(standIns.RequestLog(),
              Lines({"systemctl daemon-reload", "systemctl enable Tessary.service",
                     "systemctl stop Tessary.service", "systemctl disable Tessary.service",
                     "systemctl daemon-reload"}));

    standIns.ClearRequests();
    const std::vector<std::string> refused[] = {
        {},
        {"start"},
        {"stop"},
        {"INSTALL"},
        {"install "},
        {"--help"},
        {"install", "/tmp/evil/Tessarysvc"},
        {"remove", "remove"},
    };
    for (const auto& arguments : refused) {
        SCOPED_TRACE(arguments.empty() ? "(none)" : arguments[0]);
        EXPECT_EQ(RunHelper(arguments), 2);
    }
    EXPECT_EQ(standIns.RequestLog(), "");
    EXPECT_FALSE(FileExists(standIns.UnitFilePath()));
}

// Run through pkexec the helper is root for someone else: the variables
// that point it at other programs and folders are not listened to.
TEST(ServiceHelper, UnderPkexecTakesNoPathsFromTheEnvironment) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the helper acts only as root";
    if (FileExists("/run/systemd/system"))
        GTEST_SKIP() << "systemd runs this machine: the helper would install for real";
    CSystemdStandIns standIns;
    ::setenv("PKEXEC_UID", "1000", 1);
    const int status = RunHelper({"install"});
    ::unsetenv("PKEXEC_UID");
    EXPECT_EQ(status, 4) << "systemd is not running";
    EXPECT_EQ(standIns.RequestLog(), "");
    EXPECT_FALSE(FileExists(standIns.UnitFilePath()));
}

} // namespace
