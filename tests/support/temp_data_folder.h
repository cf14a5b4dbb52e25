// A fresh common application-data folder for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

class TempDataFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // <temp>/Olvanse/Tessary, created.
    std::string DataFolder() const;
    std::string PathOf(const std::string& name) const { return DataFolder() + "/" + name; }
    std::string m_appData;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
