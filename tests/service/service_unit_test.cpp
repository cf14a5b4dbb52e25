#include "service/service_unit.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kTemplate = "[Service]\nExecStart=@SERVICE_PROGRAM@\n";

TEST(ServiceUnit, ExecStartReadsBackAsExactlyThePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/tessary/Tessarysvc", R"("/opt/tessary/Tessarysvc")"},
        {"/opt/my apps/Tessarysvc", R"("/opt/my apps/Tessarysvc")"},
        {"/opt/100%/$HOME/Tessarysvc", R"("/opt/100%%/$$HOME/Tessarysvc")"},
        {R"(/opt/a"b\c/Tessarysvc)", R"("/opt/a\"b\\c/Tessarysvc")"},
    };
    for (auto [path, execStart] : cases)
        EXPECT_EQ(FillServiceUnit(kTemplate, path),
                  std::string("[Service]\nExecStart=") + execStart + "\n")
            << path;
}

TEST(ServiceUnit, RefusesPathsSystemdCannotTake) {
    for (const char* path :
         {"", "Tessarysvc", "bin/Tessarysvc", "/opt/a\nExecStartPre=/x", "/opt/tab\there"})
        EXPECT_EQ(FillServiceUnit(kTemplate, path), "") << path;
}

TEST(ServiceUnit, BuiltInTemplateRunsANotifyServiceAtBoot) {
    const std::string unit = ServiceUnitText("/usr/lib/tessary/Tessarysvc");
    EXPECT_NE(unit.find("\nType=notify\n"), std::string::npos);
    EXPECT_NE(unit.find("\nExecStart=\"/usr/lib/tessary/Tessarysvc\"\n"), std::string::npos);
    EXPECT_NE(unit.find("\nWantedBy=multi-user.target\n"), std::string::npos);
    EXPECT_EQ(unit.find('@'), std::string::npos);
}

TEST(ServiceUnit, ProgramLivesBesideTheClient) {
    EXPECT_EQ(ServiceProgramBeside("/opt/tessary/bin/Tessary"), "/opt/tessary/bin/Tessarysvc");
    EXPECT_EQ(ServiceProgramBeside("/Tessary"), "/Tessarysvc");
}

} // namespace
