// What the benchmark programs share: host counts from the command line and a
// scratch data folder, with the service's texts and sockets started.
#pragma once

#include "config/settings_file.h"
#include "platform/sockets.h"
#include "resources/string_table.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The counts given as arguments, or the defaults when none are.
inline std::vector<int> CountsFromArguments(int argc, char** argv, std::vector<int> defaults) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    return counts.empty() ? defaults : counts;
}

// A fresh TESSARY_COMMON_APPDATA under /tmp, removed when this goes.
class CScratchDataFolder {
public:
    CScratchDataFolder() {
        char folder[] = "/tmp/tessary-bench-XXXXXX";
        if (::mkdtemp(folder) == nullptr)
            return;
        m_folder = folder;
        ::setenv("TESSARY_COMMON_APPDATA", folder, 1);
        CreateDataFolder();
        SelectStringTable(StringTableKind::Service);
        WSAStartup(0x0002, nullptr);
    }
    ~CScratchDataFolder() {
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    CScratchDataFolder(const CScratchDataFolder&) = delete;
    CScratchDataFolder& operator=(const CScratchDataFolder&) = delete;

    bool Made() const { return !m_folder.empty(); }

private:
    std::string m_folder;
};
