// tessary-service-helper as an administrator runs it, on copies of the
// programs in a scratch folder tree: with owners and modes as a careless
// administrator leaves them, in folders whose names systemd cannot run a
// program from, and beside a package's unit. Against the recording stand-ins
// for systemctl; never a real unit folder.
#include "service/service_unit.h"
#include "tests/desktop/systemd_stand_ins.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_data_folder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Outcome of one helper run: status stays -1 unless the helper exited normally, so a signal, a
// failed fork or a failed pipe can never match an expected exit status.
struct HelperRun {
    int status = -1;
    std::string error; // what it wrote to standard error
};

// Runs the helper with one verb and collects everything it writes to standard error; standard
// output is left shared with the test.
HelperRun RunHelper(const std::string& helper, const std::string& verb) {
    int err[2];
    if (::pipe(err) != 0)
        return {};
    // Flushing before fork keeps output still buffered in this process from being written a second
    // time by the child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    // In the child, standard error goes into the pipe; 127 is returned only when exec itself
    // fails.
    if (child == 0) {
        ::dup2(err[1], STDERR_FILENO);
        ::execl(helper.c_str(), helper.c_str(), verb.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(err[1]);
    HelperRun run;
    char buffer[1024];
    // Reading to end of file before waitpid keeps a helper with a lot to say from blocking on a
    // full pipe while the test waits for it.
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
        run.error.append(buffer, static_cast<size_t>(n));
    ::close(err[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

// <temp>/tessary-helper-XXXXXX/opt/tessary/ holding copies of the helper and
// Tessarysvc, all root's and 0755 as an install leaves them.
class CProgramTree {
public:
    CProgramTree() {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a modifiable
        // string.
        std::string pattern = fs::temp_directory_path().string() + "/tessary-helper-XXXXXX";
        // On failure m_base stays empty, so Made() reports false and the destructor removes
        // nothing.
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_base = pattern;
        ::chmod(m_base.c_str(), 0755);
        fs::create_directories(Folder());
        ::chmod(Above().c_str(), 0755);
        ::chmod(Folder().c_str(), 0755);
        fs::copy_file(TESSARY_SERVICE_HELPER, Helper());
        fs::copy_file(ServiceProgramBeside(TESSARY_SERVICE_HELPER), Program());
    }
    ~CProgramTree() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ignored;
        if (!m_base.empty())
            fs::remove_all(m_base, ignored);
    }
    CProgramTree(const CProgramTree&) = delete;
    CProgramTree& operator=(const CProgramTree&) = delete;

    // Checks for the program copy, the last thing the constructor makes, so a failed copy also
    // counts as not made.
    bool Made() const { return !m_base.empty() && fs::exists(Program()); }
    const std::string& Base() const { return m_base; }
    std::string Above() const { return m_base + "/opt"; }
    std::string Folder() const { return Above() + "/" + m_folderName; }
    std::string Helper() const { return Folder() + "/tessary-service-helper"; }
    // Derived from Helper(), so after Rename every path here follows the new folder name.
    std::string Program() const { return ServiceProgramBeside(Helper()); }

    // Gives the program folder another name.
    void Rename(const std::string& folderName) {
        // The folder is moved on disk first; the name is only recorded once the rename has not
        // thrown.
        fs::rename(Folder(), Above() + "/" + folderName);
        m_folderName = folderName;
    }

private:
    std::string m_base;
    std::string m_folderName = "tessary";
};

class ServiceHelperAsAdministrator : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = COtherUser::WhyNot(); !why.empty())
            GTEST_SKIP() << "runs the helper as root, with files of a test user: " << why;
        ASSERT_TRUE(m_user.Create()) << "could not create a test user and group";
    }
    COtherUser m_user;
};

struct CarelessCase {
    const char* name;
    // Changes the fresh tree into one careless state before the helper runs.
    std::function<void(CProgramTree&, const COtherUser&)> leave;
    int status;         // the helper's exit status
    // It is appended to Base() before searching the message, so "" matches any message that names
    // the tree at all.
    const char* blamed; // what its message must name, relative to the tree ("" for none)
};

// Root would run the service program at every start: a program or a folder
// above it that someone else can change gives that someone root.
TEST_F(ServiceHelperAsAdministrator, InstallsOnlyAProgramThatRootAloneControls) {
    // lchown changes a link itself rather than what it points to; a failed assertion here is
    // recorded under the running case's trace.
    auto chown = [](const std::string& path, uid_t uid, gid_t gid) {
        ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
    };
    auto chmod = [](const std::string& path, mode_t mode) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    };
    const CarelessCase cases[] = {
        {"as installed", [](CProgramTree&, const COtherUser&) {}, 0, ""},
        {"a folder above writable by all but sticky, as /tmp",
         [&](CProgramTree& t, const COtherUser&) { chmod(t.Above(), 01777); }, 0, ""},
        {"the program folder writable by root's group",
         [&](CProgramTree& t, const COtherUser&) { chmod(t.Folder(), 0775); }, 0, ""},
        {"the program folder belongs to a user",
         [&](CProgramTree& t, const COtherUser& u) { chown(t.Folder(), u.Uid(), 0); }, 6,
         "/opt/tessary"},
        {"the program folder writable by a user's group",
         [&](CProgramTree& t, const COtherUser& u) {
             // Root keeps ownership; only the group, and then its write bit, hand the folder to
             // the user.
             chown(t.Folder(), 0, u.Gid());
             chmod(t.Folder(), 0775);
         },
         6, "/opt/tessary"},
        {"a folder above writable by all",
         [&](CProgramTree& t, const COtherUser&) { chmod(t.Above(), 0777); }, 6, "/opt"},
        {"the program belongs to a user",
         [&](CProgramTree& t, const COtherUser& u) { chown(t.Program(), u.Uid(), u.Gid()); }, 6,
         "/opt/tessary/Tessarysvc"},
        {"the program writable by all",
         [&](CProgramTree& t, const COtherUser&) { chmod(t.Program(), 0757); }, 6,
         "/opt/tessary/Tessarysvc"},
        {"the program writable by a user's group",
         [&](CProgramTree& t, const COtherUser& u) {
             chown(t.Program(), 0, u.Gid());
             chmod(t.Program(), 0775);
         },
         6, "/opt/tessary/Tessarysvc"},
        {"the program a link into a user's folder",
         [&](CProgramTree& t, const COtherUser& u) {
             // The user's folder sits beside opt, outside the program tree, so the link leaves the
             // program folder's own modes untouched.
             const std::string home = t.Base() + "/home";
             fs::create_directory(home);
             fs::rename(t.Program(), home + "/Tessarysvc");
             chown(home, u.Uid(), u.Gid());
             // The link takes the program's old name, so the helper still finds a file at
             // Program() but must follow it into a folder the user owns; the message has to name
             // that folder.
             fs::create_symlink(home + "/Tessarysvc", t.Program());
         },
         6, "/home"},
        {"the program missing", [](CProgramTree& t, const COtherUser&) { fs::remove(t.Program()); },
         1, "/opt/tessary/Tessarysvc"},
    };
    for (const CarelessCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemdStandIns standIns;
        CProgramTree tree;
        ASSERT_TRUE(tree.Made());
        c.leave(tree, m_user);

        const HelperRun run = RunHelper(tree.Helper(), "install");
        EXPECT_EQ(run.status, c.status) << run.error;
        if (c.status == 0) {
            EXPECT_EQ(run.error, "");
            // On success the unit written is exactly the generated text for this tree's program
            // path.
            EXPECT_EQ(ReadWholeFile(standIns.UnitFilePath()), ServiceUnitText(tree.Program()));
            continue;
        }
        // Every refused case must leave no unit file and send no request to systemctl at all.
        EXPECT_FALSE(FileExists(standIns.UnitFilePath()));
        EXPECT_EQ(standIns.RequestLog(), "");
        EXPECT_TRUE(run.error.starts_with("tessary-service-helper: ")) << run.error;
        // The message is a single prefixed line ending in one newline.
        EXPECT_EQ(std::count(run.error.begin(), run.error.end(), '\n'), 1) << run.error;
        EXPECT_NE(run.error.find(tree.Base() + c.blamed), std::string::npos) << run.error;
    }
}

// A unit is never written that names another program, or one systemd
// refuses: those folders are refused, the others named exactly.
TEST_F(ServiceHelperAsAdministrator, WritesAUnitOnlyForAPathSystemdRunsAsItIs) {
    // Each folder name is paired with the exit status expected when the program folder carries it:
    // 0 installs, 1 refuses.
    const std::pair<const char*, int> folders[] = {
        {"my 100% apps", 0},
        {"caf\xc3\xa9", 0},
        {"a$HOME", 1},
        {"a$$b", 1},
        {"a\"b", 1},
        {"a\\b", 1},
        {"a'b", 1},
        {"bad\xff"
         "byte",
         1},
    };
    for (auto [folder, status] : folders) {
        SCOPED_TRACE(folder);
        CSystemdStandIns standIns;
        CProgramTree tree;
        ASSERT_TRUE(tree.Made());
        // Renaming after the tree is made keeps owners and modes as installed, so only the name
        // can cause a refusal.
        tree.Rename(folder);

        const HelperRun run = RunHelper(tree.Helper(), "install");
        EXPECT_EQ(run.status, status) << run.error;
        if (status != 0) {
            EXPECT_FALSE(FileExists(standIns.UnitFilePath()));
            EXPECT_EQ(standIns.RequestLog(), "");
            EXPECT_NE(run.error.find("systemd cannot run"), std::string::npos) << run.error;
            continue;
        }
        const std::string unit = ReadWholeFile(standIns.UnitFilePath());
        EXPECT_EQ(unit, ServiceUnitText(tree.Program()));
        // Surrounding newlines make the ExecStart line match as a whole line, not as part of a
        // longer one.
        EXPECT_NE(unit.find("\n" + ExecStartLine(tree.Program()) + "\n"), std::string::npos);
    }
}

TEST_F(ServiceHelperAsAdministrator, SaysWhatWentWrongWithItsExitStatus) {
    CSystemdStandIns standIns;
    standIns.OpenToEveryone();
    CProgramTree tree;
    ASSERT_TRUE(tree.Made());

    // Not root: nothing is tried.
    const int asUser = m_user.RunAs([&] {
        ::freopen("/dev/null", "w", stderr);
        ::execl(tree.Helper().c_str(), tree.Helper().c_str(), "install", nullptr);
        // Reached only if exec fails, and 127 then differs from the 3 expected.
        return 127;
    });
    EXPECT_EQ(asUser, 3);

    // With nothing installed, remove stops with 5 and this exact one-line message.
    HelperRun run = RunHelper(tree.Helper(), "remove");
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.error, "tessary-service-helper: Tessary.service is not installed: nothing to "
                         "remove\n");

    // Only the enable request fails, so the install gets past writing and reloading before it must
    // give up with status 1.
    standIns.FailRequest("systemctl enable Tessary.service");
    run = RunHelper(tree.Helper(), "install");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.error.find("systemctl enable Tessary.service failed"), std::string::npos)
        << run.error;

    standIns.SetSystemdRunning(false);
    run = RunHelper(tree.Helper(), "install");
    EXPECT_EQ(run.status, 4);
    EXPECT_NE(run.error.find("systemd is not running"), std::string::npos) << run.error;
    // The log was never cleared, so these three requests are everything all four runs sent
    // together.
    EXPECT_EQ(standIns.RequestLog(), "systemctl daemon-reload\nsystemctl enable Tessary.service\n"
                                     "systemctl daemon-reload\n");
    // Neither failed install leaves a unit file behind.
    EXPECT_FALSE(FileExists(standIns.UnitFilePath()));
}

// The package carries the unit; the helper of the same install enables it
// rather than write its own, and a build installed elsewhere writes its own.
TEST_F(ServiceHelperAsAdministrator, EnablesThePackagedUnitWhenItRunsThisProgram) {
    const std::string reload = "systemctl daemon-reload";
    const std::string enable = "systemctl enable Tessary.service";
    const std::string stop = "systemctl stop Tessary.service";
    const std::string disable = "systemctl disable Tessary.service";
    struct Case {
        const char* name;
        bool packagedRunsThisProgram;
        // When set, a unit naming this tree's program is placed in the administrator's unit folder
        // before install.
        bool ownUnitBefore; // one written earlier for this program
        bool ownUnitAfterInstall;
    };
    const Case cases[] = {
        {"packaged unit", true, false, false},
        {"packaged unit, and ours from before, which would hide it", true, true, false},
        {"packaged unit of another install", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSystemdStandIns standIns;
        CProgramTree tree;
        ASSERT_TRUE(tree.Made());
        const std::string packaged =
            ServiceUnitText(c.packagedRunsThisProgram ? tree.Program() : "/usr/lib/x/Tessarysvc");
        WriteWholeFile(standIns.PackagedUnitFilePath(), packaged);
        if (c.ownUnitBefore)
            WriteWholeFile(standIns.UnitFilePath(), ServiceUnitText(tree.Program()));

        EXPECT_EQ(RunHelper(tree.Helper(), "install").status, 0);
        // An own unit that existed before is gone after install when the packaged one runs this
        // program.
        EXPECT_EQ(FileExists(standIns.UnitFilePath()), c.ownUnitAfterInstall);
        EXPECT_EQ(standIns.RequestLog(), reload + "\n" + enable + "\n");

        standIns.ClearRequests();
        EXPECT_EQ(RunHelper(tree.Helper(), "remove").status, 0);
        EXPECT_EQ(standIns.RequestLog(),
                  stop + "\n" + disable + "\n" + (c.ownUnitAfterInstall ? reload + "\n" : ""));
        EXPECT_FALSE(FileExists(standIns.UnitFilePath()));
        // The packaged unit is never changed by install or remove.
        EXPECT_EQ(ReadWholeFile(standIns.PackagedUnitFilePath()), packaged);
    }
}

} // namespace
