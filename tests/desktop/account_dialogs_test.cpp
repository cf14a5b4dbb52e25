// The account list and account properties dialogs against real data files:
// adding, editing, changing the password, removing, and the fields the
// dialog refuses.
#include "tests/desktop/data_fixture.h"
#include "tests/desktop/dialog_driving.h"

#include "desktop/dialogs/account_edits.h"
#include "desktop/dialogs/account_properties_dlg.h"
#include "desktop/dialogs/accounts_dlg.h"
#include "resources/string_table.h"

#include <QClipboard>
#include <QListWidget>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using Accounts = CAccountsDlg;
using Props = CAccountPropertiesDlg;

const char kSecretDigest[] = "5eb65d433a752f20d1da4eb86c784c8a"; // "secret"
const char kEmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";  // ""

// Which data files were replaced, in order (a save renames its temporary
// file into place).
class SaveOrder {
public:
    // Non-blocking, so Names returns at once when no event is waiting; only renames into the data
    // folder are seen, which is how a save puts its file in place.
    SaveOrder() {
        m_fd = ::inotify_init1(IN_NONBLOCK);
        ::inotify_add_watch(m_fd, GetDataFolder().c_str(), IN_MOVED_TO);
    }
    ~SaveOrder() { ::close(m_fd); }
    // Drains every event pending since construction or since the last call, so each call reports
    // only the saves made since then; read fails once the queue is empty, which ends the loop.
    QStringList Names() const {
        QStringList names;
        // Aligned so that the buffer can be read as inotify_event records.
        alignas(inotify_event) char buffer[4096];
        ssize_t got;
        while ((got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + got;) {
                auto* event = reinterpret_cast<inotify_event*>(p);
                names << QString::fromUtf8(event->name);
                // Each record is its fixed header plus len bytes of name, padding included.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};

// The texts of the list rows, top to bottom.
QStringList ListTexts(const CAccountsDlg& dialog) {
    QStringList texts;
    for (int i = 0; i < dialog.AccountList()->count(); ++i)
        texts << dialog.AccountList()->item(i)->text();
    return texts;
}

// Clicks the centre of the row's rectangle, in viewport coordinates, which selects that row.
void ClickItem(CAccountsDlg& dialog, int row) {
    QListWidget* list = dialog.AccountList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

// Replaces a field's text through the clipboard, as a user pasting it.
void PasteInto(CDialog& dialog, int id, const QString& text) {
    auto* edit = dialog.DlgItem<QLineEdit>(id);
    // Ctrl+A comes first, so the paste replaces the whole text instead of inserting at the cursor.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// Runs the account list dialog; drive gets it once it shows.
int RunAccountsDialog(CSharedData& data, std::function<void(CAccountsDlg&)> drive) {
    // Returns the code the dialog closed with, such as IDOK or IDCANCEL.
    CAccountsDlg dialog(data);
    return RunModal(dialog, std::move(drive));
}

} // namespace

// Each test function gets its own data folder; the accounts and hosts files are written before
// loading, so the dialogs read them as they would at start-up.
class AccountDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;

    // An empty text writes no file, so that file is absent when loading.
    CSharedData& LoadWith(const std::string& accounts, const std::string& hosts = "") {
        if (!accounts.empty())
            DataFixture::Write("accounts.dat", accounts);
        if (!hosts.empty())
            DataFixture::Write("hosts.dat", hosts);
        return m_fixture->Load();
    }

private slots:
    // Loads the desktop string table once, so the dialogs and message boxes show the texts the
    // comparisons expect.
    void initTestCase() { SelectStringTable(StringTableKind::Desktop); }
    void init() {
        m_fixture = std::make_unique<DataFixture>();
        QVERIFY(m_fixture->Ready());
    }
    void cleanup() {
        // Drops any WhenModal handler a failed test left waiting, before the next test's dialogs
        // open.
        StopModalWatches();
        m_fixture.reset();
    }

    void addStoresTheTrimmedNameWithTheDefaults() {
        CSharedData& data = LoadWith("");
        int result = RunAccountsDialog(data, [](CAccountsDlg& dialog) {
            // The handler is set before the click, because the click does not return until the
            // properties dialog closes.
            WhenModal<CAccountPropertiesDlg>([](CAccountPropertiesDlg& props) {
                // An added account starts with the default server, port 3822, an empty editable
                // password field and the focus on the user name.
                QCOMPARE(props.GetDlgItemText(Props::IDC_UPDATE_SERVER),
                         QString("update.corvex.test"));
                QCOMPARE(props.GetDlgItemText(Props::IDC_UPDATE_PORT), QString("3822"));
                QCOMPARE(props.GetDlgItemText(Props::IDC_PASSWORD), QString());
                QVERIFY(!props.DlgItem<QLineEdit>(Props::IDC_PASSWORD)->isReadOnly());
                QCOMPARE(props.focusWidget(), props.GetDlgItem(Props::IDC_USER_NAME));
                TypeInto(props, Props::IDC_USER_NAME, "  alice  ");
                TypeInto(props, Props::IDC_PASSWORD, "secret");
                ClickButton(props, IDOK);
            });
            ClickButton(dialog, Accounts::IDC_ADD);
            // The list shows the trimmed name.
            QCOMPARE(ListTexts(dialog), QStringList{"alice"});
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(result, IDOK);
        // Stored with id 0, serial none, the trimmed name, the digest of secret and the defaults;
        // no hosts file is created.
        QCOMPARE(DataFixture::Read("accounts.dat"),
                 AccountText(0, "none", "alice", kSecretDigest, "update.corvex.test", 3822));
        QVERIFY(!FileExists(DataFixture::PathOf("hosts.dat")));
    }

    void cancelledAddChangesNothing() {
        const std::string before = AccountText(0, "5", "alice", kSecretDigest, "s", 1);
        CSharedData& data = LoadWith(before);
        RunAccountsDialog(data, [](CAccountsDlg& dialog) {
            WhenModal<CAccountPropertiesDlg>([](CAccountPropertiesDlg& props) {
                TypeInto(props, Props::IDC_USER_NAME, "bob");
                // Escape closes the properties dialog and then the list dialog, without saving.
                QTest::keyClick(&props, Qt::Key_Escape);
            });
            ClickButton(dialog, Accounts::IDC_ADD);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QCOMPARE(DataFixture::Read("accounts.dat"), before);
        // Neither the file nor the loaded list gained the account.
        QCOMPARE(data.accounts.GetCount(), 1);
    }

    void editWithoutChangeKeepsTheDigest_data() {
        QTest::addColumn<QString>("how");
        // Three ways to open the selected account: the Edit button, a double-click on its row, and
        // a double-click on empty space in the list.
        QTest::newRow("Edit button") << "button";
        QTest::newRow("double-click on the item") << "item";
        QTest::newRow("double-click beside the items") << "empty";
    }
    void editWithoutChangeKeepsTheDigest() {
        QFETCH(QString, how);
        const std::string alice = AccountText(0, "17", "alice", kSecretDigest, "s1", 3822);
        CSharedData& data = LoadWith(alice + AccountText(4, "23", "bob", "0123abcd", "s2", 80));
        RunAccountsDialog(data, [how](CAccountsDlg& dialog) {
            WhenModal<CAccountPropertiesDlg>([](CAccountPropertiesDlg& props) {
                auto* password = props.DlgItem<QLineEdit>(Props::IDC_PASSWORD);
                // A stored password shows as xxxx and cannot be typed over, so saving keeps bob's
                // stored digest unchanged.
                QCOMPARE(password->text(), QString("xxxx"));
                QVERIFY(password->isReadOnly());
                QCOMPARE(props.GetDlgItemText(Props::IDC_USER_NAME), QString("bob"));
                QCOMPARE(props.GetDlgItemText(Props::IDC_UPDATE_PORT), QString("80"));
                // The blanks and the leading TAB around name and server are trimmed, so the stored
                // values are robert and update.example.test.
                TypeInto(props, Props::IDC_USER_NAME, " robert ");
                TypeInto(props, Props::IDC_UPDATE_SERVER, "\tupdate.example.test ");
                TypeInto(props, Props::IDC_UPDATE_PORT, "8080");
                ClickButton(props, IDOK);
            });
            // Row 1 is bob, id 4; this selection is what the double-click on empty space acts on.
            ClickItem(dialog, 1);
            QListWidget* list = dialog.AccountList();
            if (how == "button") {
                ClickButton(dialog, Accounts::IDC_EDIT);
            } else if (how == "item") {
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                                   list->visualItemRect(list->item(1)).center());
            } else {
                // A point 5 pixels inside the bottom-right corner; with two rows the lower part of
                // the list is empty, which the next line checks.
                const QPoint empty(list->viewport()->width() - 5, list->viewport()->height() - 5);
                QVERIFY(list->itemAt(empty) == nullptr);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
            }
            QCOMPARE(ListTexts(dialog), QStringList({"alice", "robert"}));
            ClickButton(dialog, IDOK);
        });
        // Only bob's record changed, and its id 4, serial 23 and digest are kept.
        QCOMPARE(DataFixture::Read("accounts.dat"),
                 alice + AccountText(4, "23", "robert", "0123abcd", "update.example.test", 8080));
    }

    void changeStoresTheDigestOfWhatIsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("digest");
        // An empty field stores the digest of the empty text, not the old digest.
        QTest::newRow("empty field") << "" << kEmptyDigest;
        // A leading blank is part of the password, unlike the blanks around a user name.
        QTest::newRow("blanks kept") << " secret"
                                     << "cef748b9c74b854a49ba638b838da817";
    }
    void changeStoresTheDigestOfWhatIsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, digest);
        CSharedData& data = LoadWith(AccountText(0, "17", "alice", kSecretDigest, "s1", 3822));
        RunAccountsDialog(data, [typed](CAccountsDlg& dialog) {
            WhenModal<CAccountPropertiesDlg>([typed](CAccountPropertiesDlg& props) {
                // Change clears the password field, makes it editable and moves the focus there.
                ClickButton(props, Props::IDC_CHANGE);
                auto* password = props.DlgItem<QLineEdit>(Props::IDC_PASSWORD);
                QCOMPARE(password->text(), QString());
                QVERIFY(!password->isReadOnly());
                QCOMPARE(props.focusWidget(), password);
                QTest::keyClicks(password, typed);
                ClickButton(props, IDOK);
            });
            ClickItem(dialog, 0);
            ClickButton(dialog, Accounts::IDC_EDIT);
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(DataFixture::ReadQ("accounts.dat"),
                 QString::fromStdString(
                     AccountText(0, "17", "alice", digest.toStdString(), "s1", 3822)));
    }

    // An account file may hold an account without a Password line. Its field
    // opens empty and editable; what the user types there is stored, and an
    // untouched field keeps the account as it was.
    void aStoredAccountWithoutPassword_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("digest");
        QTest::newRow("typed") << "secret" << kSecretDigest;
        QTest::newRow("left empty") << ""
                                    << "";
    }
    void aStoredAccountWithoutPassword() {
        QFETCH(QString, typed);
        QFETCH(QString, digest);
        // This record has no Password line.
        CSharedData& data = LoadWith("Account ID\t0\r\nSerial\t3\r\nUser name\talice\r\n"
                                     "Update server\ts1\r\nUpdate port\t3822\r\n");
        RunAccountsDialog(data, [typed](CAccountsDlg& dialog) {
            WhenModal<CAccountPropertiesDlg>([typed](CAccountPropertiesDlg& props) {
                QVERIFY(!props.DlgItem<QLineEdit>(Props::IDC_PASSWORD)->isReadOnly());
                TypeInto(props, Props::IDC_PASSWORD, typed);
                ClickButton(props, IDOK);
            });
            ClickItem(dialog, 0);
            ClickButton(dialog, Accounts::IDC_EDIT);
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(
            DataFixture::ReadQ("accounts.dat"),
            QString::fromStdString(AccountText(0, "3", "alice", digest.toStdString(), "s1", 3822)));
    }

    // A run may store a new serial token while the dialog is open; the edit
    // writes only what the dialog shows, so the token survives.
    void aSerialStoredDuringTheEditIsKept() {
        CSharedData& data = LoadWith(AccountText(0, "17", "alice", kSecretDigest, "s1", 3822));
        RunAccountsDialog(data, [&data](CAccountsDlg& dialog) {
            WhenModal<CAccountPropertiesDlg>([&data](CAccountPropertiesDlg& props) {
                {
                    // Taken under the shared data's mutex, as a concurrent run would store it,
                    // while the properties dialog is open.
                    std::lock_guard lock(data.mutex);
                    data.accounts[0].m_serial = "18";
                }
                TypeInto(props, Props::IDC_USER_NAME, "al");
                ClickButton(props, IDOK);
            });
            ClickItem(dialog, 0);
            ClickButton(dialog, Accounts::IDC_EDIT);
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(DataFixture::Read("accounts.dat"),
                 AccountText(0, "18", "al", kSecretDigest, "s1", 3822));
    }

    void removeTakesTheHostsFirstAndTheNextAddTheLowestFreeId() {
        const std::string a = AccountText(0, "1", "a", "d0", "s", 1);
        const std::string b = AccountText(1, "2", "b", "d1", "s", 1);
        const std::string c = AccountText(2, "3", "c", "d2", "s", 1);
        // The hosts of b (id 1) are h0, h2 and h4; the others belong to a (0) or c (2).
        CSharedData& data =
            LoadWith(a + b + c, HostText("h0", 1, "g") + HostText("h1", 0, "g") +
                                    HostText("h2", 1, "g") + HostText("h3", 2, "g") +
                                    HostText("h4", 1, "g") + HostText("h5", 0, "g"));
        // Started before the dialog, so only the dialog's saves are counted.
        SaveOrder saves;
        RunAccountsDialog(data, [&saves](CAccountsDlg& dialog) {
            ClickItem(dialog, 1);
            ClickButton(dialog, Accounts::IDC_REMOVE);
            QCOMPARE(ListTexts(dialog), QStringList({"a", "c"}));
            // Removal saves at once, before OK: hosts.dat first, then accounts.dat.
            QCOMPARE(saves.Names(), QStringList({"hosts.dat", "accounts.dat"}));

            WhenModal<CAccountPropertiesDlg>([](CAccountPropertiesDlg& props) {
                TypeInto(props, Props::IDC_USER_NAME, "dave");
                TypeInto(props, Props::IDC_PASSWORD, "secret");
                ClickButton(props, IDOK);
            });
            ClickButton(dialog, Accounts::IDC_ADD);
            // dave takes id 1, the lowest id free after a (0) and c (2), and is listed last.
            QCOMPARE(ListTexts(dialog), QStringList({"a", "c", "dave"}));
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(DataFixture::Read("hosts.dat"),
                 HostText("h1", 0, "g") + HostText("h3", 2, "g") + HostText("h5", 0, "g"));
        // a and c are unchanged, and dave is appended with id 1 and the defaults.
        QCOMPARE(DataFixture::Read("accounts.dat"),
                 a + c + AccountText(1, "none", "dave", kSecretDigest, "update.corvex.test", 3822));
    }

    // Every refill leaves no account selected: a mark left on its row would
    // let the next Remove delete whichever account moved into that row.
    void aRefillDropsTheSelection_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("accounts");
        QTest::addColumn<QString>("hosts");
        const std::string a = AccountText(0, "1", "a", "d0", "s", 1);
        const std::string b = AccountText(1, "2", "b", "d1", "s", 1);
        const std::string dave =
            AccountText(2, "none", "dave", kSecretDigest, "update.corvex.test", 3822);
        const std::string hosts = HostText("h0", 0, "g") + HostText("h1", 1, "g");
        auto q = [](const std::string& text) { return QString::fromStdString(text); };
        // The expected files after row 0, account a (id 0), is selected: Remove drops a and its
        // host h0, Edit with OK changes nothing, and Add appends dave with id 2.
        QTest::newRow("Remove") << "remove" << q(b) << q(HostText("h1", 1, "g"));
        QTest::newRow("Edit") << "edit" << q(a + b) << q(hosts);
        QTest::newRow("Add") << "add" << q(a + b + dave) << q(hosts);
    }
    void aRefillDropsTheSelection() {
        QFETCH(QString, action);
        QFETCH(QString, accounts);
        QFETCH(QString, hosts);
        CSharedData& data =
            LoadWith(AccountText(0, "1", "a", "d0", "s", 1) + AccountText(1, "2", "b", "d1", "s", 1),
                     HostText("h0", 0, "g") + HostText("h1", 1, "g"));
        RunAccountsDialog(data, [action](CAccountsDlg& dialog) {
            ClickItem(dialog, 0);
            // 0 for the first row; -1 stands for no selection.
            QCOMPARE(dialog.SelectedAccount(), 0);
            WhenModal<CAccountPropertiesDlg>([action](CAccountPropertiesDlg& props) {
                if (action == "add") {
                    TypeInto(props, Props::IDC_USER_NAME, "dave");
                    TypeInto(props, Props::IDC_PASSWORD, "secret");
                }
                ClickButton(props, IDOK);
            });
            ClickButton(dialog, action == "remove" ? Accounts::IDC_REMOVE
                                : action == "edit" ? Accounts::IDC_EDIT
                                                   : Accounts::IDC_ADD);
            // After the refill no row is selected, even though a row still exists at index 0.
            QCOMPARE(dialog.SelectedAccount(), -1);
            QVERIFY(dialog.AccountList()->selectedItems().isEmpty());
            // With the selection gone, this Remove must leave b in place, which the expected files
            // check.
            ClickButton(dialog, Accounts::IDC_REMOVE); // nothing selected: nothing removed
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(DataFixture::ReadQ("accounts.dat"), accounts);
        QCOMPARE(DataFixture::ReadQ("hosts.dat"), hosts);
    }

    // Until the user selects an account, Edit and Remove have nothing to act
    // on, although the list has the focus and a current item.
    void nothingSelectedNothingHappens() {
        const std::string before = AccountText(0, "1", "a", "d0", "s", 1);
        CSharedData& data = LoadWith(before, HostText("h0", 0, "g"));
        SaveOrder saves;
        RunAccountsDialog(data, [](CAccountsDlg& dialog) {
            // The list starts with the focus, yet nothing is selected.
            QCOMPARE(dialog.focusWidget(), dialog.GetDlgItem(Accounts::IDC_ACCOUNT_LIST));
            QCOMPARE(dialog.SelectedAccount(), -1);
            // An account dialog would hold up the click until it closed.
            bool opened = false;
            // If Edit did open the properties dialog, this timer notes it and closes it after 50
            // ms, so the click returns and the test fails instead of hanging.
            QTimer::singleShot(50, [&opened] {
                auto* props = qobject_cast<CDialog*>(QApplication::activeModalWidget());
                opened = props != nullptr && props->Template().id == IDD_ACCOUNT_PROPERTIES;
                if (opened)
                    props->EndDialog(IDCANCEL);
            });
            ClickButton(dialog, Accounts::IDC_EDIT);
            ClickButton(dialog, Accounts::IDC_REMOVE);
            // Gives the timer time to fire before opened is checked.
            QTest::qWait(100);
            QVERIFY(!opened);
            QCOMPARE(ListTexts(dialog), QStringList{"a"});
            ClickButton(dialog, IDOK);
        });
        // No file was saved at all.
        QCOMPARE(saves.Names(), QStringList());
        QCOMPARE(DataFixture::Read("accounts.dat"), before);
    }

    void signUpOpensTheNewAccountPage() {
        CSharedData& data = LoadWith("");
        // Records the pages the dialog asks to open, instead of opening them.
        UrlRecorder pages;
        RunAccountsDialog(data, [](CAccountsDlg& dialog) {
            ClickButton(dialog, Accounts::IDC_SIGN_UP);
            // The dialog stays open after the page is requested.
            QVERIFY(dialog.isVisible());
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(pages.opened, QStringList{"https://www.corvex.test/newaccount/"});
    }

    void portField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("message");
        const QString notInteger = "Please enter an integer.";
        const QString outOfRange = "Please enter an integer between 1 and 65535.";
        // The leading blank is skipped, the digits are read and the trailing letters are ignored,
        // giving 8080; an empty message means the field is accepted.
        QTest::newRow("blank, digits, letters") << " 8080abc" << 8080 << "";
        QTest::newRow("zero") << "0" << 0 << outOfRange;
        QTest::newRow("one above the range") << "65536" << 0 << outOfRange;
        QTest::newRow("letters") << "abc" << 0 << notInteger;
        QTest::newRow("lowest") << "1" << 1 << "";
        QTest::newRow("highest") << "65535" << 65535 << "";
    }
    void portField() {
        QFETCH(QString, typed);
        QFETCH(int, port);
        QFETCH(QString, message);
        MessageBoxRecorder boxes;
        // The properties dialog on its own, with its fields preset so that only the port can be
        // refused.
        CAccountPropertiesDlg props;
        props.m_userName = "alice";
        props.m_updateServer = "s";
        props.m_updatePort = 3822;
        const int result = RunModal<CAccountPropertiesDlg>(props, [&](CAccountPropertiesDlg&) {
            TypeInto(props, Props::IDC_UPDATE_PORT, typed);
            ClickButton(props, IDOK);
            // An accepted port closes the dialog with OK, so there is nothing more to drive.
            if (message.isEmpty())
                return;
            QVERIFY(props.isVisible());
            QCOMPARE(boxes.Texts(), QStringList{message});
            QCOMPARE(boxes.requests[0].icon, MessageBoxIcon::Warning);
            // After the warning, the port field has the focus with all its text selected, ready to
            // be retyped.
            auto* edit = props.DlgItem<QLineEdit>(Props::IDC_UPDATE_PORT);
            QCOMPARE(props.focusWidget(), edit);
            QCOMPARE(edit->selectedText(), typed);
            QTest::keyClick(&props, Qt::Key_Escape);
        });
        // Refused cases close with Escape, so their result is IDCANCEL.
        QCOMPARE(result, message.isEmpty() ? IDOK : IDCANCEL);
        if (result == IDOK) {
            // The parsed value reaches m_updatePort only on OK.
            QCOMPARE(props.m_updatePort, port);
            QVERIFY(boxes.requests.empty());
        }
    }

    // Port first, then user name, then server; a refused field gets the
    // focus with its text selected and the dialog stays open.
    void refusedFields_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QStringList>("messages");
        const QString userBreaks = "The user name cannot contain tabs or line breaks.";
        const QString serverBreaks = "The update server cannot contain tabs or line breaks.";
        // Blank fields are refused without a message box; only the focus moves to them.
        QTest::newRow("blank user name") << "   "
                                         << "s"
                                         << "1" << int(Props::IDC_USER_NAME) << QStringList();
        QTest::newRow("blank server") << "a"
                                      << " \t "
                                      << "1" << int(Props::IDC_UPDATE_SERVER) << QStringList();
        // A bad port is reported first, even when both other fields are blank.
        QTest::newRow("port before blanks")
            << " "
            << " "
            << "0" << int(Props::IDC_UPDATE_PORT)
            << QStringList{"Please enter an integer between 1 and 65535."};
        // A blank user name takes precedence over a server holding a TAB, so no box appears.
        QTest::newRow("user name before server")
            << " "
            << "a\tb"
            << "1" << int(Props::IDC_USER_NAME) << QStringList();
        QTest::newRow("TAB in user name")
            << "al\tice"
            << "s"
            << "1" << int(Props::IDC_USER_NAME) << QStringList{userBreaks};
        QTest::newRow("CR LF in user name")
            << "al\r\nice"
            << "s"
            << "1" << int(Props::IDC_USER_NAME) << QStringList{userBreaks};
        QTest::newRow("LF in server")
            << "alice"
            << "update\n.test"
            << "1" << int(Props::IDC_UPDATE_SERVER) << QStringList{serverBreaks};
        // A lone CR counts as a line break, even among blanks that trimming would drop.
        QTest::newRow("CR in server")
            << "alice"
            << " a\rb "
            << "1" << int(Props::IDC_UPDATE_SERVER) << QStringList{serverBreaks};
    }
    void refusedFields() {
        QFETCH(QString, user);
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(int, focus);
        QFETCH(QStringList, messages);
        MessageBoxRecorder boxes;
        CAccountPropertiesDlg props;
        const int result = RunModal<CAccountPropertiesDlg>(props, [&](CAccountPropertiesDlg&) {
            // Pasted, so that a TAB or line break lands in the field as text.
            PasteInto(props, Props::IDC_USER_NAME, user);
            PasteInto(props, Props::IDC_UPDATE_SERVER, server);
            PasteInto(props, Props::IDC_UPDATE_PORT, port);
            // Confirms the paste kept the TAB or line break before OK checks it.
            QCOMPARE(props.GetDlgItemText(Props::IDC_USER_NAME), user);
            ClickButton(props, IDOK);
            QVERIFY(props.isVisible());
            QCOMPARE(boxes.Texts(), messages);
            for (const MessageBoxRequest& box : boxes.requests) {
                // Every box has the caption Tessary and a warning icon.
                QCOMPARE(box.caption, QString("Tessary"));
                QCOMPARE(box.icon, MessageBoxIcon::Warning);
            }
            auto* edit = props.DlgItem<QLineEdit>(focus);
            QCOMPARE(props.focusWidget(), edit);
            // The whole text of the refused field is selected.
            QCOMPARE(edit->selectedText(), edit->text());
            ClickButton(props, IDCANCEL);
        });
        QCOMPARE(result, IDCANCEL);
    }

    // A TAB pasted into a field is refused and nothing is stored; pasting
    // the same text without it stores the account, which reloads intact.
    void aPastedTabIsRefusedUntilItIsGone_data() {
        QTest::addColumn<int>("field");
        QTest::newRow("user name") << int(Props::IDC_USER_NAME);
        QTest::newRow("update server") << int(Props::IDC_UPDATE_SERVER);
    }
    void aPastedTabIsRefusedUntilItIsGone() {
        QFETCH(int, field);
        const std::string before = AccountText(0, "5", "alice", kSecretDigest, "s", 1);
        CSharedData& data = LoadWith(before);
        MessageBoxRecorder boxes;
        RunAccountsDialog(data, [&](CAccountsDlg& dialog) {
            WhenModal<CAccountPropertiesDlg>([&](CAccountPropertiesDlg& props) {
                TypeInto(props, Props::IDC_USER_NAME, "bob");
                // The TAB goes into the field this row names; the other field keeps its text.
                PasteInto(props, field, "tab\there");
                ClickButton(props, IDOK);
                QVERIFY(props.isVisible());
                QCOMPARE(props.focusWidget(), props.GetDlgItem(field));
                QCOMPARE(boxes.requests.size(), size_t(1));
                // The refusal wrote nothing to the file.
                QCOMPARE(DataFixture::Read("accounts.dat"), before);

                PasteInto(props, field, "tab here");
                ClickButton(props, IDOK);
            });
            ClickButton(dialog, Accounts::IDC_ADD);
            ClickButton(dialog, IDOK);
        });
        // The field under test holds tab here, and the other field keeps bob or the default
        // server.
        const std::string user = field == Props::IDC_USER_NAME ? "tab here" : "bob";
        const std::string server =
            field == Props::IDC_UPDATE_SERVER ? "tab here" : "update.corvex.test";
        // Id 1 follows alice's 0; no password was typed, so the stored digest is that of the empty
        // text.
        const std::string added = AccountText(1, "none", user, kEmptyDigest, server, 3822);
        QCOMPARE(DataFixture::Read("accounts.dat"), before + added);

        // A fresh list loaded from the file shows the record reads back with the same fields and
        // serializes to the same text.
        CAccountList reloaded;
        reloaded.Load();
        QCOMPARE(reloaded.GetCount(), 2);
        QCOMPARE(reloaded[1].m_userName, user);
        QCOMPARE(reloaded[1].m_updateServer, server);
        QCOMPARE(reloaded.ToSettings().Serialize(), before + added);
    }
};

// Creates the application that the dialogs and clipboard need, and runs each private slot with
// init before it and cleanup after it.
QTEST_MAIN(AccountDialogsTest)
#include "account_dialogs_test.moc"
