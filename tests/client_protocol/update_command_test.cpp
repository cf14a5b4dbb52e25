/*
 * Checks UpdateCommandFor, which turns a host and the adapter list into the update line for the
 * server or into nothing, together with the status-log line it writes when it skips a host.
 * Automatic hosts, and unknown types such as 7, send "u <group>" alone. Interface hosts add the
 * chosen adapter's address, or send nothing when the number is -1 or past the list. Static hosts
 * send nothing and log "up to date", and noUpdates of exactly 1 skips a host of any type.
 */
#include "client/logger.h"
#include "client/update_cycle.h"

#include "tests/support/temp_data_folder.h"

#include <gtest/gtest.h>

class UpdateCommandTest : public TempDataFolder {};

TEST_F(UpdateCommandTest, ChoosesTheCommandByAddressTypeAndLogsSkips) {
    // Three adapters, numbered 0 to 2, so interface number 3 is past the end.
    const CAdapterList adapters = {
        {"eth0", "10.0.0.5"}, {"eth1", "0.0.0.0"}, {"wlan0", "192.168.1.20"}};
    struct Case {
        int addressType, interfaceNumber, noUpdates;
        std::optional<std::string> command;
        std::string logged;
    } cases[] = {
        {AddressAutomatic, -1, 0, "u g1\r\n", ""},
        {7, -1, 0, "u g1\r\n", ""}, // unknown types count as automatic
        {AddressInterface, 2, 0, "u g1 192.168.1.20\r\n", ""},
        {AddressInterface, 0, 0, "u g1 10.0.0.5\r\n", ""},
        {AddressInterface, -1, 0, std::nullopt, ""},
        {AddressInterface, 3, 0, std::nullopt, ""},
        {AddressStatic, -1, 0, std::nullopt, "Host is up to date (h.example)"},
        {AddressStatic, -1, 1, std::nullopt, "Skipping update (h.example)"},
        {AddressAutomatic, -1, 1, std::nullopt, "Skipping update (h.example)"},
        {AddressAutomatic, -1, 2, "u g1\r\n", ""}, // only 1 means no updates
    };
    for (const auto& c : cases) {
        // Cleared for each row, so the log read below holds only that row's line.
        CLogger::ClearStatusLog();
        CHost host;
        host.m_hostName = "h.example";
        host.m_group = "g1";
        host.m_addressType = c.addressType;
        host.m_interfaceNumber = c.interfaceNumber;
        host.m_noUpdates = c.noUpdates;
        EXPECT_EQ(UpdateCommandFor(host, adapters), c.command)
            << c.addressType << "/" << c.interfaceNumber << "/" << c.noUpdates;
        const std::string log = CLogger::ReadStatusLog();
        // Keeps the text after the first tab of the log line; an empty log compares as empty.
        const std::string text = log.empty() ? "" : log.substr(log.find('\t') + 1);
        EXPECT_EQ(text, c.logged.empty() ? "" : c.logged + "\r\n");
    }
    // With no adapters at all, even interface 0 yields no command.
    CHost host;
    host.m_group = "g1";
    host.m_addressType = AddressInterface;
    host.m_interfaceNumber = 0;
    EXPECT_EQ(UpdateCommandFor(host, {}), std::nullopt);
}
