// A data folder, a local Corvex server and the run's data, for tests that
// run the real update and retrieve runs end to end.
#pragma once

#include "client/login.h"
#include "client/password_digest.h"
#include "client/shared_data.h"
#include "resources/status_ids.h"
#include "resources/string_table.h"
#include "tools/corvex_server/corvex_server.h"

#include "tests/support/status_log.h"
#include "tests/support/temp_data_folder.h"

#include <string>

class RunTest : public TempDataFolder {
protected:
    void SetUp() override;
    void TearDown() override;

    // The server's account u1 (password "pw") with the given hosts.
    static corvex::Account ServerAccount(const std::string& serial,
                                         std::vector<corvex::HostEntry> hosts);
    // A local account for the server, as the desktop client would store it.
    CAccount LocalAccount(int id, const std::string& serial, int port = 0) const;
    static CHost LocalHost(int accountId, const std::string& name, const std::string& group,
                           int addressType = AddressAutomatic);
    // Saves the data's lists, so that whole files can be compared after a run.
    void SaveData();
    // "127.0.0.1:<port>"
    std::string ServerDetail() const;

    corvex::Server m_server{{}};
    CSharedData m_data;
    CRecordingWindow m_window;
};
