// A fresh data folder and the shared data loaded from it, for desktop tests
// that compare whole data files.
#pragma once

#include "client/shared_data.h"
#include "config/settings_file.h"
#include "tests/support/temp_data_folder.h"

#include <QString>
#include <memory>
#include <string>

class DataFixture {
public:
    DataFixture() : m_folder(std::make_unique<ScopedAppData>()) {}

    bool Ready() const { return !m_folder->Path().empty(); }
    static std::string PathOf(const std::string& name) { return GetDataFolder() + "/" + name; }
    static void Write(const std::string& name, const std::string& text) {
        WriteWholeFile(PathOf(name), text);
    }
    static std::string Read(const std::string& name) { return ReadWholeFile(PathOf(name)); }
    static QString ReadQ(const std::string& name) { return QString::fromStdString(Read(name)); }

    // The shared data as the program loads it at start.
    CSharedData& Load() {
        m_data = std::make_unique<CSharedData>();
        m_data->Load();
        return *m_data;
    }
    CSharedData& Data() { return *m_data; }

private:
    std::unique_ptr<ScopedAppData> m_folder;
    std::unique_ptr<CSharedData> m_data;
};
