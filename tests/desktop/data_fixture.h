// A fresh data folder and the shared data loaded from it, for desktop tests
// that compare whole data files.
#pragma once

#include "client/shared_data.h"
#include "config/settings_file.h"
#include "tests/support/temp_data_folder.h"

#include <QString>
#include <memory>
#include <string>

// One record of accounts.dat as the program writes it.
inline std::string AccountText(int id, const std::string& serial, const std::string& user,
                               const std::string& digest, const std::string& server, int port) {
    return "Account ID\t" + std::to_string(id) + "\r\nSerial\t" + serial + "\r\nUser name\t" +
           user + "\r\nPassword\t" + digest + "\r\nUpdate server\t" + server + "\r\nUpdate port\t" +
           std::to_string(port) + "\r\n";
}

// One record of hosts.dat (host type "A") as the program writes it.
inline std::string HostText(const std::string& name, int accountId, const std::string& group,
                            int addressType = 0, int interfaceNumber = -1,
                            const std::string& address = "", int noUpdates = 0) {
    return "Host name\t" + name + "\r\nAccount ID\t" + std::to_string(accountId) +
           "\r\nHost type\tA\r\nGroup\t" + group + "\r\nAddress type\t" +
           std::to_string(addressType) + "\r\nInterface number\t" +
           std::to_string(interfaceNumber) + "\r\nIP address\t" + address + "\r\nNo updates\t" +
           std::to_string(noUpdates) + "\r\n";
}

// The text with bare LF line ends: a file the program did not write, so a
// save shows in it even when no value changes.
inline std::string WithBareLineFeeds(std::string text) {
    for (std::string::size_type at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
    return text;
}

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
