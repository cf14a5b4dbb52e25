#include "service/service_unit.h"

#include "tests/support/temp_data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr const char* kTemplate = "[Service]\nExecStart=@SERVICE_PROGRAM@\n";

TEST(ServiceUnit, ExecStartReadsBackAsExactlyThePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/tessary/Tessarysvc", R"("/opt/tessary/Tessarysvc")"},
        {"/opt/my apps/Tessarysvc", R"("/opt/my apps/Tessarysvc")"},
        {"/opt/100%/Tessarysvc", R"("/opt/100%%/Tessarysvc")"},
        {"/opt/caf\xc3\xa9/Tessarysvc", "\"/opt/caf\xc3\xa9/Tessarysvc\""},
    };
    for (auto [path, execStart] : cases)
        EXPECT_EQ(FillServiceUnit(kTemplate, path),
                  std::string("[Service]\nExecStart=") + execStart + "\n")
            << path;
}

// systemd refuses '"', '\'' and '\\' in a program path and lines that are not
// UTF-8; it takes '$' literally in the path but expands it in argv[0], and
// "$$" names another file.
TEST(ServiceUnit, RefusesPathsSystemdCannotTake) {
    for (const char* path : {"", "Tessarysvc", "bin/Tessarysvc", "/opt/a\nExecStartPre=/x",
                             "/opt/tab\there", "/opt/$HOME/Tessarysvc", "/opt/a\"b/Tessarysvc",
                             "/opt/a\\b/Tessarysvc", "/opt/a'b/Tessarysvc", "/opt/\xff/Tessarysvc"})
        EXPECT_EQ(FillServiceUnit(kTemplate, path), "") << path;
}

TEST(ServiceUnit, BuiltInTemplateRunsANotifyServiceAtBoot) {
    const std::string unit = ServiceUnitText("/usr/lib/tessary/Tessarysvc");
    EXPECT_NE(unit.find("\nType=notify\n"), std::string::npos);
    EXPECT_NE(unit.find("\nExecStart=\"/usr/lib/tessary/Tessarysvc\"\n"), std::string::npos);
    EXPECT_NE(unit.find("\nWantedBy=multi-user.target\n"), std::string::npos);
    EXPECT_EQ(unit.find("@SERVICE_PROGRAM@"), std::string::npos);
}

// The hardening keeps the unit's exposure, as systemd rates it, below 3 of 10
// (the unhardened unit rates 9.6).
TEST(ServiceUnit, HardeningKeepsTheExposureLow) {
    if (std::system("command -v systemd-analyze >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    std::string folder = ::testing::TempDir() + "tessary-unit-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string unitPath = folder + "/" + kServiceUnitName;
    WriteWholeFile(unitPath, ServiceUnitText("/usr/lib/tessary/Tessarysvc"));
    const int verdict = std::system(("systemd-analyze security --offline=true --threshold=29 '" +
                                     unitPath + "' >/dev/null 2>&1")
                                        .c_str());
    std::filesystem::remove_all(folder);
    EXPECT_EQ(verdict, 0);
}

TEST(ServiceUnit, ProgramLivesBesideTheClient) {
    EXPECT_EQ(ServiceProgramBeside("/opt/tessary/bin/Tessary"), "/opt/tessary/bin/Tessarysvc");
    EXPECT_EQ(ServiceProgramBeside("/Tessary"), "/Tessarysvc");
}

// systemd itself reads the unit back: the program must be found at a path
// with a blank and a '%' in it.
TEST(ServiceUnit, SystemdAcceptsTheFilledUnit) {
    if (std::system("command -v systemd-analyze >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    std::string folder = ::testing::TempDir() + "tessary-unit-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string programFolder = folder + "/my 100% apps";
    std::filesystem::create_directory(programFolder);
    const std::string program = ServiceProgramBeside(programFolder + "/Tessary");
    std::filesystem::copy_file(TESSARY_SERVICE_PROGRAM, program);
    const std::string unitPath = folder + "/" + kServiceUnitName;
    WriteWholeFile(unitPath, ServiceUnitText(program));

    const int verdict =
        // The manual page named in Documentation= comes with the package.
        std::system(("systemd-analyze verify --man=no '" + unitPath + "' >/dev/null 2>&1").c_str());
    std::filesystem::remove_all(folder);
    EXPECT_EQ(verdict, 0);
}

} // namespace
