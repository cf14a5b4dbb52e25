// A fresh common application-data folder for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Creates <temp>/tessary-XXXXXX with the data folder in it and points
// TESSARY_COMMON_APPDATA at it; removes both again when it goes. Usable from
// any test framework.
class ScopedAppData {
public:
    ScopedAppData();
    ~ScopedAppData();
    ScopedAppData(const ScopedAppData&) = delete;
    ScopedAppData& operator=(const ScopedAppData&) = delete;

    // Empty when the folder could not be created.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

class TempDataFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // <temp>/Olvanse/Tessary, created.
    std::string DataFolder() const;
    std::string PathOf(const std::string& name) const { return DataFolder() + "/" + name; }
    std::string m_appData;

private:
    std::optional<ScopedAppData> m_folder;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
