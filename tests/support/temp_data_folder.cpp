/*
 * ScopedAppData makes a unique temporary folder, points TESSARY_COMMON_APPDATA at it and creates
 * the data folder inside, undoing both when destroyed; TempDataFolder holds one from SetUp to
 * TearDown. The file helpers read and write whole files in binary mode.
 */
#include "tests/support/temp_data_folder.h"

#include "config/settings_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

ScopedAppData::ScopedAppData() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessary-XXXXXX").string();
    // On failure m_path stays empty, which Path() reports and the destructor takes as nothing to
    // remove.
    if (::mkdtemp(pattern.data()) == nullptr)
        return;
    m_path = pattern;
    ::setenv("TESSARY_COMMON_APPDATA", m_path.c_str(), 1);
    CreateDataFolder();
}

ScopedAppData::~ScopedAppData() {
    if (m_path.empty())
        return;
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing inside a destructor.
    std::filesystem::remove_all(m_path, ignored);
    ::unsetenv("TESSARY_COMMON_APPDATA");
}

void TempDataFolder::SetUp() {
    m_folder.emplace();
    // The assertion in SetUp stops the test before it runs without a folder.
    ASSERT_FALSE(m_folder->Path().empty());
    m_appData = m_folder->Path();
}

void TempDataFolder::TearDown() {
    m_folder.reset();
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
