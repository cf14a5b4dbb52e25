// The Internet gateway dialog: what it shows after each sequence of reports,
// the references it holds, and how its reports reach the user-interface
// thread. No search runs here (the search suite covers the real one).
#include "tests/desktop/routers_dlg_probe.h"

#include <QPushButton>
#include <QtTest>
#include <thread>

namespace {
// Matching is case-sensitive and finds the name anywhere in the type. A lower-case type is
// ignored, while "vendor-InternetGatewayDevice-box" is accepted.
const std::string kGatewayType = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";
const std::string kWanType = "urn:schemas-upnp-org:device:WANDevice:1";

// Builds an immutable device shared through UPnPDeviceRef, so the tests can check how many
// references the dialog keeps.
UPnPDeviceRef Device(const std::string& type, const std::string& model,
                     std::vector<UPnPPortMapping> mappings = {}) {
    return std::make_shared<const CUPnPDevice>(type, model, std::move(mappings));
}

// The second mapping has an empty description, which its shown line leaves out.
std::vector<UPnPPortMapping> TwoMappings() {
    return {{"TCP", 8080, "192.168.1.20", 80, "Web server"},
            {"UDP", 27015, "192.168.1.31", 27015, ""}};
}

// Each line shows the protocol, the external port, an arrow, then the internal host and port. A
// description is added in parentheses only when it is not empty.
const QStringList kTwoMappingLines = {"TCP 8080 \u2192 192.168.1.20:80 (Web server)",
                                      "UDP 27015 \u2192 192.168.1.31:27015"};

// One report to the dialog.
struct Report {
    // For Complete the device is left empty and never read.
    enum Kind { Found, Removed, Complete } kind;
    UPnPDeviceRef device;
};
} // namespace

class RoutersDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Before any report the dialog shows the looking text, an empty bold 12-pixel name and no
    // mappings, and holds no gateway.
    void opensLookingWithAnEmptyNameAndList() {
        CRoutersDlgProbe dialog(nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Internet Gateway Configuration"));
        QCOMPARE(dialog.StatusText(), QString(CRoutersDlg::kLookingText));
        QCOMPARE(dialog.RouterName(), QString());
        QCOMPARE(dialog.RouterNameLabel()->LabelFont().weight(), QFont::Bold);
        QCOMPARE(dialog.RouterNameLabel()->LabelFont().pixelSize(), 12);
        QCOMPARE(dialog.PortMappingLines(), QStringList());
        QVERIFY(dialog.Gateway() == nullptr);
    }

    void showsWhatTheReportsSay() {
        const UPnPDeviceRef gatewayA = Device(kGatewayType, "Model A", TwoMappings());
        const UPnPDeviceRef gatewayB = Device(kGatewayType, "Model B");
        const UPnPDeviceRef wan = Device(kWanType, "WAN part");
        const QString looking = CRoutersDlg::kLookingText;
        const QString found = CRoutersDlg::kFoundText;
        const QString notFound = CRoutersDlg::kNotFoundText;
        // Each case gives the reports in order and what the dialog must show after them. Only a
        // gateway changes the name and the list. A later gateway replaces the first together with
        // its mappings, so Model B shows none. A completed search reports "not found" only if no
        // gateway came, and neither a removal nor another device undoes an accepted gateway.
        const struct Case {
            const char* name;
            std::vector<Report> reports;
            QString status;
            QString routerName;
            QStringList lines;
            // clang-format off
        } cases[] = {
            {"nothing reported", {}, looking, "", {}},
            {"a WAN device only", {{Report::Found, wan}}, looking, "", {}},
            {"a gateway after another device", {{Report::Found, wan}, {Report::Found, gatewayA}},
             found, "Model A", kTwoMappingLines},
            {"search complete after a gateway", {{Report::Found, gatewayA}, {Report::Complete, {}}},
             found, "Model A", kTwoMappingLines},
            {"search complete without a gateway",
             {{Report::Found, wan}, {Report::Complete, {}}}, notFound, "", {}},
            {"a gateway after search complete",
             {{Report::Complete, {}}, {Report::Found, gatewayA}}, found, "Model A",
             kTwoMappingLines},
            {"a second gateway replaces the first",
             {{Report::Found, gatewayA}, {Report::Found, gatewayB}}, found, "Model B", {}},
            {"another device after a gateway", {{Report::Found, gatewayA}, {Report::Found, wan}},
             found, "Model A", kTwoMappingLines},
            {"the gateway removed", {{Report::Found, gatewayA}, {Report::Removed, gatewayA}},
             found, "Model A", kTwoMappingLines},
            {"the type's case differs",
             {{Report::Found, Device("urn:schemas-upnp-org:device:internetgatewaydevice:1", "x")}},
             looking, "", {}},
            {"the type named anywhere",
             {{Report::Found, Device("vendor-InternetGatewayDevice-box", "Box")}}, found, "Box",
             {}},
            {"no device", {{Report::Found, nullptr}, {Report::Complete, {}}}, notFound, "", {}},
        };
        // clang-format on
        for (const Case& c : cases) {
            // A fresh dialog for each case, so no gateway or status carries over between cases.
            CRoutersDlgProbe dialog(nullptr);
            dialog.show();
            for (const Report& report : c.reports) {
                // The reports are handed to the handlers directly on this thread.
                if (report.kind == Report::Found)
                    dialog.OnDeviceFound(report.device);
                else if (report.kind == Report::Removed)
                    dialog.OnDeviceRemoved(report.device);
                else
                    dialog.OnSearchComplete();
            }
            QVERIFY2(dialog.StatusText() == c.status, c.name);
            QVERIFY2(dialog.RouterName() == c.routerName, c.name);
            QVERIFY2(dialog.PortMappingLines() == c.lines, c.name);
            // A gateway is held exactly when the status is the found text.
            QVERIFY2((dialog.Gateway() != nullptr) == (c.status == found), c.name);
        }
    }

    // Inside the scope the test keeps only weak references. After a.reset, a count of 1 means the
    // dialog holds the only reference. Accepting b must release a completely, and a WAN device
    // must not replace b. Destroying the dialog at the end of the scope releases b as well.
    void holdsOneReferenceToTheAcceptedGateway() {
        std::weak_ptr<const CUPnPDevice> first;
        std::weak_ptr<const CUPnPDevice> second;
        {
            CRoutersDlgProbe dialog(nullptr);
            dialog.show();
            UPnPDeviceRef a = Device(kGatewayType, "A");
            UPnPDeviceRef b = Device(kGatewayType, "B");
            first = a;
            second = b;
            dialog.OnDeviceFound(a);
            a.reset();
            QCOMPARE(first.use_count(), 1L); // the dialog's own
            dialog.OnDeviceFound(b);
            b.reset();
            QVERIFY(first.expired());
            QCOMPARE(second.use_count(), 1L);
            dialog.OnDeviceFound(Device(kWanType, "ignored"));
            // lock adds a reference only for this comparison.
            QCOMPARE(dialog.Gateway().get(), second.lock().get());
        }
        QVERIFY(second.expired());
    }

    void closeEndsWithOkAndTheOtherButtonsDoNothing() {
        CRoutersDlgProbe dialog(nullptr);
        dialog.show();
        dialog.OnDeviceFound(Device(kGatewayType, "Model A", TwoMappings()));
        // None of these three buttons may close the dialog or change its mapping list.
        for (int id : {1037, 1017, 1038}) {
            dialog.DlgItem<QPushButton>(id)->click();
            QVERIFY(dialog.isVisible());
        }
        QCOMPARE(dialog.PortMappingLines(), kTwoMappingLines);
        // OK hides the dialog with the result IDOK. A second dialog checks that Escape ends with
        // IDCANCEL.
        dialog.DlgItem<QPushButton>(IDOK)->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), IDOK);

        CRoutersDlgProbe escaped(nullptr);
        escaped.show();
        QTest::keyClick(&escaped, Qt::Key_Escape);
        QCOMPARE(escaped.result(), IDCANCEL);
    }

    void reportsFromTheSearchThreadArriveOnTheUiThread() {
        GatewaySearchCallbacks callbacks;
        // Stands in for the search starter. It keeps the callbacks the dialog hands over and
        // returns nullptr, so no search runs.
        CRoutersDlgProbe dialog([&callbacks](GatewaySearchCallbacks given) {
            callbacks = std::move(given);
            return nullptr;
        });
        dialog.show();
        QVERIFY(callbacks.deviceFound && callbacks.searchComplete);
        // Both reports are made on another thread, which is joined before any check.
        std::thread search([&] {
            callbacks.deviceFound(Device(kGatewayType, "Model A", TwoMappings()));
            callbacks.searchComplete();
        });
        search.join();
        // Queued for the dialog's thread, not handled on the search's.
        QCOMPARE(dialog.completions, 0);
        QTRY_COMPARE(dialog.completions, 1);
        QVERIFY(dialog.onUiThreadOnly);
        QCOMPARE(dialog.StatusText(), QString(CRoutersDlg::kFoundText));
        QCOMPARE(dialog.RouterName(), QString("Model A"));
    }
};

// Creates the application object and runs every private slot as a test function.
QTEST_MAIN(RoutersDlgTest)
#include "routers_dlg_test.moc"
