#include "tests/support/temp_data_folder.h"

#include "config/settings_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

void TempDataFolder::SetUp() {
    std::string pattern = ::testing::TempDir() + "tessary-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_appData = pattern;
    ::setenv("TESSARY_COMMON_APPDATA", m_appData.c_str(), 1);
    CreateDataFolder();
}

void TempDataFolder::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(m_appData, ignored);
    ::unsetenv("TESSARY_COMMON_APPDATA");
}

std::string TempDataFolder::DataFolder() const {
    return GetDataFolder();
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(path);
}
