#include "tests/client_protocol/run_fixture.h"

#include "client/adapters.h"

void RunTest::SetUp() {
    TempDataFolder::SetUp();
    // Selected in both SetUp and TearDown, so a test that switches to the service table does not
    // pass it on.
    SelectStringTable(StringTableKind::Desktop);
    WSAStartup(0x0002, nullptr);
    // An ASSERT here ends the test at once if the server cannot start.
    ASSERT_TRUE(m_server.Start());
    SetAdapterSource([] { return CAdapterList{{"eth0", "10.0.0.5"}, {"wlan0", "192.168.1.20"}}; });
}

void RunTest::TearDown() {
    m_server.Stop();
    SetAdapterSource(nullptr);
    SelectStringTable(StringTableKind::Desktop);
    TempDataFolder::TearDown();
}

corvex::Account RunTest::ServerAccount(const std::string& serial,
                                       std::vector<corvex::HostEntry> hosts) {
    corvex::Account account;
    account.userName = "u1";
    account.passwordDigest = PasswordDigest("pw");
    account.serial = serial;
    account.hosts = std::move(hosts);
    return account;
}

CAccount RunTest::LocalAccount(int id, const std::string& serial, int port) const {
    CAccountList none;
    // A port of 0 means the fixture server's own port; a test passes another to aim at a different
    // server.
    CAccount account(none, "u1", PasswordDigest("pw"), "127.0.0.1",
                     port != 0 ? port : m_server.Port());
    account.m_accountId = id;
    account.m_serial = serial;
    return account;
}

CHost RunTest::LocalHost(int accountId, const std::string& name, const std::string& group,
                         int addressType) {
    CHost host;
    host.m_hostName = name;
    host.m_accountId = accountId;
    // Every host made here has type "A"; the address type defaults to automatic.
    host.m_hostType = "A";
    host.m_group = group;
    host.m_addressType = addressType;
    return host;
}

void RunTest::SaveData() {
    m_data.accounts.Save();
    m_data.hosts.Save();
}

std::string RunTest::ServerDetail() const {
    return "127.0.0.1:" + std::to_string(m_server.Port());
}
