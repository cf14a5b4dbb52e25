// The host properties dialog: how it opens for each address type, what OK
// makes of the choice, and the edit spreading over the host's group in
// hosts.dat.
#include "tests/desktop/data_fixture.h"
#include "tests/desktop/dialog_driving.h"

#include "client/adapters.h"
#include "desktop/dialogs/host_dlg.h"
#include "desktop/dialogs/host_edits.h"
#include "desktop/dialogs/styled_label.h"
#include "resources/string_table.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// Each entry is a name and an address; a test copies a prefix of it so that zero to three adapters
// are offered, and adapter i is combo item i+1 because item 0 is "Automatic".
const CAdapterList kThreeAdapters = {
    {"eth0", "10.0.0.5"}, {"wlan0", "192.168.1.20"}, {"eth2", "172.16.0.9"}};

// Two accounts with ids 0 and 1; a host's account number picks which of them the dialog's account
// line names.
const std::string kAccounts =
    AccountText(0, "1", "alice", "d", "s", 1) + AccountText(1, "1", "bob", "d", "s", 1);

} // namespace

class HostDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;

private slots:
    // The desktop string table gives the texts such as "Automatic" that the checks compare with.
    void initTestCase() { SelectStringTable(StringTableKind::Desktop); }
    void init() {
        // Every test function gets a fresh data fixture, so files written by one test never reach
        // the next.
        m_fixture = std::make_unique<DataFixture>();
        QVERIFY(m_fixture->Ready());
    }
    void cleanup() {
        // Watches stop first, so no waiting callback can fire on the next test's dialog; the
        // adapter list is global and is emptied last.
        StopModalWatches();
        m_fixture.reset();
        RememberedAdapters().clear();
    }

    // How the dialog opens, and what OK without a change gives back.
    void opensOnTheHostsAddress_data() {
        QTest::addColumn<int>("adapters");
        QTest::addColumn<int>("addressType");
        QTest::addColumn<int>("interfaceNumber");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("typeAfterOk");
        QTest::addColumn<int>("interfaceAfterOk");
        QTest::newRow("third of three adapters") << 3 << 1 << 2 << "172.16.0.9 (eth2)" << 1 << 2;
        QTest::newRow("third of two adapters") << 2 << 1 << 2 << "Automatic" << 0 << 0;
        // Interface -1 is out of range just as an index past the end is; an automatic type ignores
        // its interface number, and with no adapters only "Automatic" is left.
        QTest::newRow("interface -1") << 3 << 1 << -1 << "Automatic" << 0 << 0;
        QTest::newRow("automatic") << 3 << 0 << 1 << "Automatic" << 0 << 0;
        QTest::newRow("no adapters") << 0 << 1 << 0 << "Automatic" << 0 << 0;
        // A type this program does not know: nothing shown, nothing chosen.
        QTest::newRow("unknown type") << 3 << 7 << 1 << "" << 7 << 1;
    }
    void opensOnTheHostsAddress() {
        QFETCH(int, adapters);
        QFETCH(int, addressType);
        QFETCH(int, interfaceNumber);
        QFETCH(QString, shown);
        QFETCH(int, typeAfterOk);
        QFETCH(int, interfaceAfterOk);
        // Offers the first `adapters` entries of the three.
        RememberedAdapters().assign(kThreeAdapters.begin(), kThreeAdapters.begin() + adapters);
        CHostDlg dialog;
        dialog.m_addressType = addressType;
        dialog.m_interfaceNumber = interfaceNumber;
        dialog.m_ipAddress = "1.2.3.4";
        // The lambda drives the dialog while it is open, and the result is the button it closed
        // with.
        const int result = RunModal<CHostDlg>(dialog, [&](CHostDlg&) {
            QComboBox* box = dialog.AddressBox();
            // One item for "Automatic" and one for each adapter.
            QCOMPARE(box->count(), adapters + 1);
            QCOMPARE(box->itemText(0), QString("Automatic"));
            // Item 2 exists only with at least two adapters.
            if (adapters > 1)
                QCOMPARE(box->itemText(2), QString("192.168.1.20 (wlan0)"));
            QCOMPARE(box->currentText(), shown);
            QVERIFY(box->isEnabled());
            QVERIFY(dialog.GetDlgItem(CHostDlg::IDC_NO_UPDATES)->isEnabled());
            // The note is for static hosts only, and aStaticHostIsShownButNotEditable shows it
            // visible.
            QVERIFY(!dialog.GetDlgItem(CHostDlg::IDC_STATIC_NOTE)->isVisible());
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(result, IDOK);
        QCOMPARE(dialog.m_addressType, typeAfterOk);
        QCOMPARE(dialog.m_interfaceNumber, interfaceAfterOk);
        // OK empties the address for every known type, while the unknown type 7 keeps what it had.
        QCOMPARE(dialog.m_ipAddress, std::string(typeAfterOk == 7 ? "1.2.3.4" : ""));
    }

    void choosingWithTheKeyboard() {
        RememberedAdapters() = kThreeAdapters;
        CHostDlg dialog;
        dialog.m_accountText = "Account: alice";
        dialog.m_titleText = "Host: www.example.test";
        dialog.m_addressType = AddressAutomatic;
        const int result = RunModal<CHostDlg>(dialog, [&](CHostDlg&) {
            QCOMPARE(dialog.GetDlgItemText(CHostDlg::IDC_ACCOUNT), QString("Account: alice"));
            QCOMPARE(dialog.DlgItem<CStyledLabel>(IDC_HEADER_TITLE)->text(),
                     QString("Host: www.example.test"));
            // Focus starts on the address box; two Down keys move from "Automatic" to item 2, the
            // second adapter, which OK stores as AddressInterface with interface 1.
            QCOMPARE(dialog.focusWidget(), dialog.AddressBox());
            QTest::keyClick(dialog.AddressBox(), Qt::Key_Down);
            QTest::keyClick(dialog.AddressBox(), Qt::Key_Down);
            // Space checks the no-updates box, which OK stores as 1; Return in the box closes the
            // dialog with OK.
            QTest::keyClick(dialog.GetDlgItem(CHostDlg::IDC_NO_UPDATES), Qt::Key_Space);
            QTest::keyClick(dialog.AddressBox(), Qt::Key_Return);
        });
        QCOMPARE(result, IDOK);
        QCOMPARE(dialog.m_addressType, int(AddressInterface));
        QCOMPARE(dialog.m_interfaceNumber, 1);
        QCOMPARE(dialog.m_noUpdates, 1);
    }

    void cancelGivesNothingBack() {
        RememberedAdapters() = kThreeAdapters;
        CHostDlg dialog;
        dialog.m_addressType = AddressAutomatic;
        dialog.m_interfaceNumber = -1;
        const int result = RunModal<CHostDlg>(dialog, [&](CHostDlg&) {
            // The selection moves, but Escape closes with Cancel and leaves both fields as they
            // were set.
            QTest::keyClick(dialog.AddressBox(), Qt::Key_Down);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QCOMPARE(result, IDCANCEL);
        QCOMPARE(dialog.m_addressType, int(AddressAutomatic));
        QCOMPARE(dialog.m_interfaceNumber, -1);
    }

    void aStaticHostIsShownButNotEditable() {
        RememberedAdapters() = kThreeAdapters;
        // Records the pages the dialog opens, so Configure can be checked without a browser.
        UrlRecorder pages;
        CHostDlg dialog;
        dialog.m_addressType = AddressStatic;
        dialog.m_interfaceNumber = 0;
        dialog.m_ipAddress = "5.6.7.8";
        dialog.m_noUpdates = 1;
        const int result = RunModal<CHostDlg>(dialog, [&](CHostDlg&) {
            QVERIFY(dialog.IsStaticPresentation());
            QComboBox* box = dialog.AddressBox();
            QCOMPARE(box->currentText(), QString("5.6.7.8"));
            // Five items, one more than the four that three adapters give, with the static address
            // shown, and the box cannot be changed.
            QCOMPARE(box->count(), 5);
            QVERIFY(!box->isEnabled());
            QVERIFY(!dialog.GetDlgItem(CHostDlg::IDC_NO_UPDATES)->isEnabled());
            QVERIFY(dialog.DlgItem<QCheckBox>(CHostDlg::IDC_NO_UPDATES)->isChecked());
            QVERIFY(dialog.GetDlgItem(CHostDlg::IDC_STATIC_NOTE)->isVisible());
            QVERIFY(dialog.GetDlgItem(CHostDlg::IDC_CONFIGURE)->isEnabled());
            // Configure opens the management page but leaves the dialog open.
            ClickButton(dialog, CHostDlg::IDC_CONFIGURE);
            QVERIFY(dialog.isVisible());
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(result, IDOK);
        QCOMPARE(pages.opened, QStringList{"https://www.corvex.test/manage/"});
        QCOMPARE(dialog.m_addressType, int(AddressStatic));
        QCOMPARE(dialog.m_ipAddress, std::string("5.6.7.8"));
        QCOMPARE(dialog.m_noUpdates, 1);
    }

    // A new interface for a host reaches every host with the same group text,
    // other accounts' too, but not a group that differs in letter case.
    void aChoiceSpreadsOverTheGroup() {
        RememberedAdapters() = kThreeAdapters;
        // a and b share group "g1" but belong to different accounts, c differs only in letter
        // case, and d is in another group; host index 1, b, is the one edited.
        const std::string a = HostText("a.test", 0, "g1");
        const std::string b = HostText("b.test", 1, "g1");
        const std::string c = HostText("c.test", 0, "G1");
        const std::string d = HostText("d.test", 1, "g2");
        DataFixture::Write("accounts.dat", kAccounts);
        DataFixture::Write("hosts.dat", a + b + c + d);
        CSharedData& data = m_fixture->Load();

        auto ran = WhenModal<CHostDlg>([](CHostDlg& dialog) {
            QCOMPARE(dialog.GetDlgItemText(CHostDlg::IDC_ACCOUNT), QString("Account: bob"));
            // Two Down keys choose the second adapter, and the click sets no updates, just as in
            // choosingWithTheKeyboard.
            QTest::keyClick(dialog.AddressBox(), Qt::Key_Down);
            QTest::keyClick(dialog.AddressBox(), Qt::Key_Down);
            QTest::mouseClick(dialog.GetDlgItem(CHostDlg::IDC_NO_UPDATES), Qt::LeftButton);
            ClickButton(dialog, IDOK);
        });
        // Returns true after OK; Cancel, or an index with no host, gives false.
        QVERIFY(EditHostByDialog(data, 1, nullptr));
        // The watch really ran, so the dialog that opened was the one driven.
        QVERIFY(*ran);
        const std::string changedA = HostText("a.test", 0, "g1", 1, 1, "", 1);
        const std::string changedB = HostText("b.test", 1, "g1", 1, 1, "", 1);
        // Only the two "g1" hosts carry the new fields; c and d come back exactly as written.
        QCOMPARE(DataFixture::Read("hosts.dat"), changedA + changedB + c + d);
    }

    // OK on a static host copies nothing, yet writes hosts.dat: a file
    // written with bare LF line ends comes back in the program's form.
    void aStaticHostChangesNothingButTheFileIsSaved() {
        RememberedAdapters() = kThreeAdapters;
        // A static host and an interface host in the same group: OK on the static one must not
        // spread its fields to t.
        const std::string s = HostText("s.test", 0, "g", AddressStatic, 0, "5.6.7.8");
        const std::string t = HostText("t.test", 0, "g", AddressInterface, 0);
        DataFixture::Write("hosts.dat", WithBareLineFeeds(s + t));
        CSharedData& data = m_fixture->Load();

        auto ran = WhenModal<CHostDlg>([](CHostDlg& dialog) { ClickButton(dialog, IDOK); });
        QVERIFY(EditHostByDialog(data, 0, nullptr));
        QVERIFY(*ran);
        // Written with bare LF, read back as s and t in the program's own form, which shows the
        // file was saved.
        QCOMPARE(DataFixture::Read("hosts.dat"), s + t);
    }

    void theAccountLineWithoutItsAccount() {
        // The host names account 9 and no accounts file exists, so the account line has the label
        // with an empty name after it.
        DataFixture::Write("hosts.dat", HostText("orphan.test", 9, "g"));
        CSharedData& data = m_fixture->Load();
        auto ran = WhenModal<CHostDlg>([](CHostDlg& dialog) {
            QCOMPARE(dialog.GetDlgItemText(CHostDlg::IDC_ACCOUNT), QString("Account: "));
            ClickButton(dialog, IDCANCEL);
        });
        QVERIFY(!EditHostByDialog(data, 0, nullptr));
        QVERIFY(*ran);
        // With one host, index 1 is past the end, and no dialog opens.
        QVERIFY(!EditHostByDialog(data, 1, nullptr)); // past the end: no dialog
    }

    // While the dialog is open a run removes the host before the edited one
    // and adds another: the edit still lands on the host it was opened for.
    void theEditFollowsItsHostWhenARunChangesTheList() {
        RememberedAdapters() = kThreeAdapters;
        // The dialog opens for index 1, edited.test; the run inside it deletes index 0 and adds
        // new.test in the same group "g1".
        const std::string first = HostText("first.test", 0, "g0");
        const std::string edited = HostText("edited.test", 0, "g1");
        const std::string other = HostText("other.test", 0, "g2");
        DataFixture::Write("accounts.dat", kAccounts);
        DataFixture::Write("hosts.dat", first + edited + other);
        CSharedData& data = m_fixture->Load();

        auto ran = WhenModal<CHostDlg>([&data](CHostDlg& dialog) {
            {
                // The run's change is made under the shared data mutex, as any change to the lists
                // is.
                std::lock_guard lock(data.mutex);
                data.hosts.RemoveAt(0);
                AddHost(data.hosts, 0, "new.test", "A", "g1", AddressAutomatic, "");
            }
            // One Down chooses the first adapter, interface 0.
            QTest::keyClick(dialog.AddressBox(), Qt::Key_Down);
            ClickButton(dialog, IDOK);
        });
        QVERIFY(EditHostByDialog(data, 1, nullptr));
        QVERIFY(*ran);
        const std::string editedNow = HostText("edited.test", 0, "g1", 1, 0);
        const std::string addedNow = HostText("new.test", 0, "g1", 1, 0);
        // edited.test is changed though it now sits at index 0, and the new host shares its group,
        // so it gets the same fields.
        QCOMPARE(DataFixture::Read("hosts.dat"), editedNow + other + addedNow);
    }
};

QTEST_MAIN(HostDialogTest)
#include "host_dialog_test.moc"
