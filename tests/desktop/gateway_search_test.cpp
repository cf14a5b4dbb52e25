// The gateway dialog with the real search, against fake devices. The whole
// program runs in a network namespace of its own whose only interface is
// loopback: SSDP multicasts and every connection stay inside it. Where the
// namespace cannot be made (no root), every test is skipped.
#include "client/adapters.h"
#include "client/gateway_watch.h"
#include "client/logger.h"
#include "client/password_digest.h"
#include "client/shared_data.h"
#include "config/settings_file.h"
#include "desktop/main_frame.h"
#include "resources/resource_ids.h"
#include "tests/desktop/routers_dlg_probe.h"
#include "tests/desktop/run_waits.h"
#include "tests/upnp/fake_gateway.h"
#include "tests/upnp/private_network.h"
#include "tools/corvex_server/corvex_server.h"

#include <QElapsedTimer>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
const GatewaySearchLimits kLimits;
// The longest a search may take: discovery (twice it while replies trickle
// in) and reading, with a margin for a loaded machine.
const int kSearchLimitMs =
    static_cast<int>((2 * kLimits.discovery + kLimits.reading).count()) + 1000;

// A set of fake devices and the responder that announces them.
class FakeNetwork {
public:
    explicit FakeNetwork(const std::vector<FakeDeviceConfig>& devices,
                         std::vector<std::string> rawReplies = {}) {
        std::vector<std::string> locations;
        for (const FakeDeviceConfig& config : devices) {
            m_devices.push_back(std::make_unique<CFakeHttpDevice>(config));
            locations.push_back(m_devices.back()->DescriptionUrl());
        }
        m_responder = std::make_unique<CFakeSsdpResponder>(locations, std::move(rawReplies));
    }
    bool Ready() const {
        return m_responder->Error().empty() &&
               std::all_of(m_devices.begin(), m_devices.end(),
                           [](const auto& device) { return device->Started(); });
    }
    const CFakeHttpDevice& Device(std::size_t i) const { return *m_devices[i]; }
    CFakeHttpDevice& Device(std::size_t i) { return *m_devices[i]; }
    const CFakeSsdpResponder& Responder() const { return *m_responder; }

private:
    std::vector<std::unique_ptr<CFakeHttpDevice>> m_devices;
    std::unique_ptr<CFakeSsdpResponder> m_responder;
};

FakeDeviceConfig Gateway(std::string model = "Fakeway 3000",
                         std::vector<FakePortMapping> mappings = TwoFakeMappings()) {
    return {kFakeGatewayType, std::move(model), std::move(mappings)};
}

FakeDeviceConfig Misbehaving(FakeBehaviour behaviour) {
    FakeDeviceConfig config;
    config.behaviour = behaviour;
    return config;
}

// The dialog, open, with the search of the (private) network started.
std::unique_ptr<CRoutersDlgProbe> OpenSearchingDialog() {
    auto dialog = std::make_unique<CRoutersDlgProbe>(StartGatewaySearch);
    dialog->show();
    return dialog;
}

struct ShownGateway {
    QString routerName;
    QString externalAddress;
};

// Runs open, which shows the gateway dialog modally. Watches the dialog from
// the event loop it runs in, and closes it once it shows the gateway (or once
// the search should be over); what it showed then.
ShownGateway ShowModalGatewayDialog(const std::function<void()>& open) {
    ShownGateway shown;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CRoutersDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        if (dialog->GetDlgItemText(1035) == CRoutersDlg::kFoundText) {
            shown.routerName = dialog->DlgItem<CStyledLabel>(1040)->text();
            shown.externalAddress = dialog->GetDlgItemText(1041);
        }
        if (!shown.routerName.isEmpty() || clock.elapsed() > kSearchLimitMs)
            dialog->close();
    });
    watch.start(20);
    open();
    return shown;
}

QString ProgramLog() {
    QFile log(QString::fromStdString(CLogger::ProgramLogPath()));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).remove('\r')
                                         : QString();
}

const QStringList kTwoMappingLines = {"TCP 8080 \u2192 192.168.1.20:80 (Web server)",
                                      "UDP 27015 \u2192 192.168.1.31:27015 (Game)"};

// SSDP replies that are broken or point where the search must not go.
std::vector<std::string> MalformedSsdpReplies() {
    const std::string st = "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n";
    // clang-format off
    return {
        std::string("\x00\xff\xfe binary \r\n\r\n", 16),
        "HTTP/1.1 200 OK\r\nLOCATION:\r\nST:\r\n\r\n",
        "HTTP/1.1 200 OK\r\n" + st + "LOCATION: http://router.example/desc.xml\r\n\r\n",
        "HTTP/1.1 200 OK\r\n" + st + "LOCATION: http://8.8.8.8/desc.xml\r\n\r\n",
        "HTTP/1.1 200 OK\r\n" + st + "LOCATION: http://127.0.0.1:1/desc.xml\r\n\r\n",
        "HTTP/1.1 200 OK\r\n" + st + "LOCATION: http://127.0.0.1/" + std::string(1400, 'a') +
            "\r\n\r\n",
        "HTTP/1.1 200 OK\r\n" + st + "LOCATION: http://127.0.0.1:80/desc\x01\x02.xml\r\n\r\n",
        "NOTIFY * HTTP/1.1\r\nLOCATION: http://127.0.0.1:9/d\r\n\r\n",
    };
    // clang-format on
}

struct Scenario {
    const char* name;
    std::vector<FakeDeviceConfig> devices; // in the order they answer
    std::vector<std::string> rawReplies;
    QString status;
    QString routerName;
    QStringList lines;
    std::vector<std::string> offered; // device types the dialog is offered, in order
};

std::vector<Scenario> Scenarios() {
    const QString found = CRoutersDlg::kFoundText;
    const QString notFound = CRoutersDlg::kNotFoundText;
    FakeDeviceConfig wan = Gateway("WAN part", {});
    wan.deviceType = kFakeWanDeviceType;
    FakeDeviceConfig refusing = Gateway();
    refusing.behaviour = FakeBehaviour::RefuseMappings;
    std::vector<FakeDeviceConfig> hostile = {
        Misbehaving(FakeBehaviour::Stall),      Misbehaving(FakeBehaviour::Garbage),
        Misbehaving(FakeBehaviour::NotXml),     Misbehaving(FakeBehaviour::Endless),
        Misbehaving(FakeBehaviour::HugeLength),
    };
    std::vector<FakeDeviceConfig> hostileThenGateway = hostile;
    hostileThenGateway.push_back(Gateway());
    // clang-format off
    return {
        {"no device answers", {}, {}, notFound, "", {}, {}},
        {"a WAN device only", {wan}, {}, notFound, "", {}, {kFakeWanDeviceType}},
        {"a gateway after another device", {wan, Gateway()}, {}, found, "Fakeway 3000",
         kTwoMappingLines, {kFakeWanDeviceType, kFakeGatewayType}},
        {"garbage, stalls and malformed replies only", hostile, MalformedSsdpReplies(), notFound,
         "", {}, {}},
        {"a gateway after garbage, stalls and malformed replies", hostileThenGateway,
         MalformedSsdpReplies(), found, "Fakeway 3000", kTwoMappingLines, {kFakeGatewayType}},
        {"control characters in the model name", {Gateway("\x1b[2JFake\x01way\r\n3000", {})}, {},
         found, "[2JFake way 3000", {}, {kFakeGatewayType}},
        {"a gateway that refuses its port mappings", {refusing}, {}, found, "Fakeway 3000", {},
         {kFakeGatewayType}},
    };
    // clang-format on
}
} // namespace

class GatewaySearchTest : public QObject {
    Q_OBJECT

public:
    GatewaySearchTest(bool isolated, QString reason)
        : m_isolated(isolated), m_reason(std::move(reason)) {}

private slots:
    // The windows made here keep their files away from the machine's own
    // data folder (which need not exist, nor be usable).
    void initTestCase() {
        QVERIFY(m_appData.isValid());
        qputenv("TESSARY_COMMON_APPDATA", m_appData.path().toLocal8Bit());
        CreateDataFolder();
    }

    void init() {
        if (!m_isolated)
            QSKIP(qPrintable("no private network namespace for the discovery tests (" + m_reason +
                             "); run them as root"));
    }

    void findsTheFakeGatewayWithItsModelNameAndPortMappings() {
        FakeNetwork network({Gateway()});
        QVERIFY(network.Ready());
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<CRoutersDlgProbe> opened = OpenSearchingDialog();
        CRoutersDlgProbe& dialog = *opened;
        QCOMPARE(dialog.StatusText(), QString(CRoutersDlg::kLookingText));
        QCOMPARE(dialog.RouterName(), QString());

        QTRY_COMPARE_WITH_TIMEOUT(dialog.StatusText(), QString(CRoutersDlg::kFoundText),
                                  kSearchLimitMs);
        qInfo("gateway found after %lld ms", clock.elapsed());
        QCOMPARE(dialog.RouterName(), QString("Fakeway 3000"));
        QCOMPARE(dialog.PortMappingLines(), kTwoMappingLines);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.completions, 1, kSearchLimitMs);
        qInfo("search complete after %lld ms", clock.elapsed());
        QCOMPARE(dialog.StatusText(), QString(CRoutersDlg::kFoundText));
        QVERIFY(dialog.onUiThreadOnly);
        QVERIFY(network.Responder().Searches() >= 1);
    }

    void endsWithinTheLimit_data() {
        QTest::addColumn<int>("scenario");
        std::vector<Scenario> scenarios = Scenarios();
        for (std::size_t i = 0; i < scenarios.size(); ++i)
            QTest::newRow(scenarios[i].name) << static_cast<int>(i);
    }

    void endsWithinTheLimit() {
        QFETCH(int, scenario);
        const Scenario s = Scenarios()[static_cast<std::size_t>(scenario)];
        FakeNetwork network(s.devices, s.rawReplies);
        QVERIFY(network.Ready());
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<CRoutersDlgProbe> opened = OpenSearchingDialog();
        CRoutersDlgProbe& dialog = *opened;
        QTRY_COMPARE_WITH_TIMEOUT(dialog.completions, 1, kSearchLimitMs);
        const qint64 took = clock.elapsed();
        qInfo("%s: search complete after %lld ms", s.name, took);
        QVERIFY(took < kSearchLimitMs);
        QCOMPARE(dialog.StatusText(), s.status);
        QCOMPARE(dialog.RouterName(), s.routerName);
        QCOMPARE(dialog.PortMappingLines(), s.lines);
        QCOMPARE(dialog.offeredTypes, s.offered);
        QVERIFY(dialog.onUiThreadOnly);
        QVERIFY(network.Responder().Searches() >= 1);
    }

    void mainWindowCommandShowsTheDialogModallyAndSearches() {
        FakeNetwork network({Gateway()});
        QVERIFY(network.Ready());
        CSharedData data;
        CMainFrame frame(data);
        const ShownGateway shown =
            ShowModalGatewayDialog([&] { frame.OnCommand(ID_INTERNET_GATEWAY); });
        QCOMPARE(shown.routerName, QString("Fakeway 3000"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QTRY_COMPARE(RunningAbandonedSearches(), std::size_t(0));
    }

    // Hosts > Internet Gateway... opens the dialog, which shows the gateway's
    // external address under its model name.
    void hostsMenuItemShowsTheExternalAddress() {
        FakeNetwork network({Gateway()});
        QVERIFY(network.Ready());
        CSharedData data;
        data.options.m_showWelcome = 0;
        CMainFrame frame(data);
        frame.Create();
        QAction* item = nullptr;
        for (QAction* top : frame.menuBar()->actions())
            if (top->text() == "Ho&sts")
                for (QAction* action : top->menu()->actions())
                    if (action->text() == "Internet &Gateway...")
                        item = action;
        QVERIFY(item != nullptr);
        const ShownGateway shown = ShowModalGatewayDialog([&] { item->trigger(); });
        QCOMPARE(shown.routerName, QString("Fakeway 3000"));
        QCOMPARE(shown.externalAddress, QString("External address: 203.0.113.5"));
    }

    // The window's one-minute pass asks the gateway without waiting for it:
    // a slow answer holds neither the pass nor the window, and a changed
    // address still starts one run as soon as the answer comes. Adapters and
    // gateway changing in the same pass start one run between them.
    void timerPassNeverWaitsForTheGatewayAndAChangeRunsOnce() {
        qputenv("TESSARY_GATEWAY_WATCH", "on");
        corvex::Server server{{corvex::DemoAccount({{"home.corvex.example", "A", "home", ""}})}};
        QVERIFY(server.Start());
        FakeNetwork network({Gateway()});
        QVERIFY(network.Ready());
        CAdapterList adapters{{"eth0", "192.168.1.20"}};
        SetAdapterSource([&adapters] { return adapters; });

        CSharedData data;
        data.options.m_showWelcome = 0;
        data.options.m_autoRefresh = 1;
        data.accounts.Add(CAccount(data.accounts, "demo", PasswordDigest("demo"), "127.0.0.1",
                                   server.Port()));
        CHost host;
        host.m_hostName = "home.corvex.example";
        host.m_accountId = data.accounts[0].m_accountId;
        host.m_hostType = "A";
        host.m_group = "home";
        data.hosts.Add(host);
        auto frame = std::make_unique<CMainFrame>(data);
        frame->Create();
        QVERIFY(WaitUntilRunsEnd(*frame));
        const QString found = "Found Internet gateway \"Fakeway 3000\" at 127.0.0.1:" +
                              QString::number(network.Device(0).Port()) +
                              ", external IP 203.0.113.5.\n";
        // The search runs beside the passes; a pass takes up what it found
        // (and asks nothing itself). No pass after it: its ask could still be
        // under way when the next step's pass comes, which then asks nothing.
        QElapsedTimer searching;
        searching.start();
        while (!ProgramLog().contains(found) && searching.elapsed() < kSearchLimitMs) {
            frame->OnTimer(1);
            QTest::qWait(50);
        }
        QVERIFY(ProgramLog().contains(found));
        QVERIFY(WaitUntilRunsEnd(*frame));
        const auto answerWeighed = [&frame] { return !frame->GatewayWatch()->AnswerPending(); };
        const int before = server.ConnectionCount();

        const std::chrono::milliseconds slow{400};
        network.Device(0).SetAddressDelay(slow);
        network.Device(0).SetExternalAddress("203.0.113.9");
        QElapsedTimer pass;
        pass.start();
        frame->OnTimer(1);
        qInfo("the pass took %lld ms against a gateway answering in %lld ms", pass.elapsed(),
              static_cast<long long>(slow.count()));
        QVERIFY(pass.elapsed() < 100);
        QTRY_VERIFY_WITH_TIMEOUT(
            ProgramLog().contains("Gateway's external IP changed from 203.0.113.5 to "
                                  "203.0.113.9.\n"),
            3000);
        QTRY_COMPARE_WITH_TIMEOUT(server.ConnectionCount() - before, 1, 3000);
        QVERIFY(answerWeighed());
        QVERIFY(WaitUntilRunsEnd(*frame));

        // Unchanged since: no run.
        frame->OnTimer(1);
        QTRY_VERIFY_WITH_TIMEOUT(answerWeighed(), 3000);
        QVERIFY(WaitUntilRunsEnd(*frame));
        QCOMPARE(server.ConnectionCount() - before, 1);

        // Both change in one pass: one run.
        network.Device(0).SetExternalAddress("203.0.113.77");
        adapters = {{"eth0", "192.168.1.21"}};
        frame->OnTimer(1);
        QTRY_VERIFY_WITH_TIMEOUT(ProgramLog().contains("to 203.0.113.77.\n"), 3000);
        QVERIFY(answerWeighed());
        QVERIFY(WaitUntilRunsEnd(*frame));
        QCOMPARE(server.ConnectionCount() - before, 2);

        frame.reset(); // abandons the search the adapters' change started
        QTRY_COMPARE_WITH_TIMEOUT(RunningAbandonedSearches(), std::size_t(0), kSearchLimitMs);
        SetAdapterSource({});
        qputenv("TESSARY_GATEWAY_WATCH", "off");
    }

    void closingDuringDiscoveryAbandonsTheSearch() {
        FakeNetwork network({Gateway()});
        QVERIFY(network.Ready());
        std::unique_ptr<CRoutersDlgProbe> dialog = OpenSearchingDialog();
        QTest::qWait(300);
        QElapsedTimer closing;
        closing.start();
        dialog->close();
        dialog.reset();
        qInfo("closed and destroyed in %lld ms", closing.elapsed());
        QVERIFY(closing.elapsed() < 200); // discovery goes on without the window
        QCOMPARE(RunningAbandonedSearches(), std::size_t(1));
        // The search ends without reading the gateway or reporting to the
        // dialog that is gone.
        QTRY_COMPARE_WITH_TIMEOUT(RunningAbandonedSearches(), std::size_t(0), kSearchLimitMs);
        QTest::qWait(100);
        QCOMPARE(network.Device(0).Requests(), 0);
    }

    void closingWhileADeviceStallsEndsTheSearchAtOnce() {
        FakeNetwork network({Misbehaving(FakeBehaviour::Stall), Gateway()});
        QVERIFY(network.Ready());
        std::unique_ptr<CRoutersDlgProbe> dialog = OpenSearchingDialog();
        QTRY_COMPARE_WITH_TIMEOUT(network.Device(0).Requests(), 1, kSearchLimitMs);
        dialog.reset();
        QElapsedTimer ending;
        ending.start();
        QTRY_COMPARE_WITH_TIMEOUT(RunningAbandonedSearches(), std::size_t(0), 500);
        qInfo("search thread ended %lld ms after the dialog closed", ending.elapsed());
        QCOMPARE(network.Device(1).Requests(), 0);
    }

    // Last on purpose: the program ends while the abandoned search is still
    // in discovery; its exit neither waits for the search nor trips on it.
    void exitingWhileAnAbandonedSearchRuns() {
        FakeNetwork network({Gateway()});
        QVERIFY(network.Ready());
        std::unique_ptr<CRoutersDlgProbe> dialog = OpenSearchingDialog();
        QTest::qWait(100);
        dialog.reset();
        QCOMPARE(RunningAbandonedSearches(), std::size_t(1));
    }

private:
    QTemporaryDir m_appData;
    bool m_isolated;
    QString m_reason;
};

int main(int argc, char** argv) {
    // Before anything starts a thread: threads stay in the namespace they
    // were started in.
    std::string reason;
    const bool isolated = EnterPrivateNetwork(reason);
    QApplication app(argc, argv);
    GatewaySearchTest test(isolated, QString::fromStdString(reason));
    return QTest::qExec(&test, argc, argv);
}

#include "gateway_search_test.moc"
