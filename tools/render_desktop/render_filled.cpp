// The dialogs with the contents the program gives them: accounts in the
// list, adapters in the address box, a static host, both closing welcomes.
#include "render.h"

#include "client/adapters.h"
#include "client/shared_data.h"
#include "desktop/dialogs/account_properties_dlg.h"
#include "desktop/dialogs/accounts_dlg.h"
#include "desktop/dialogs/host_dlg.h"
#include "desktop/dialogs/welcome_dlg.h"

#include <functional>

namespace {

using Saver = std::function<bool(const char* what, CDialog& dialog)>;

// The two accounts go into the shared data before the dialog is built, so the list opens already
// holding them.
void RenderAccounts(const Saver& save) {
    CSharedData data;
    data.accounts.Add(CAccount(data.accounts, "alice", "d", "update.corvex.test", 3822));
    data.accounts.Add(CAccount(data.accounts, "bob.smith", "d", "update.corvex.test", 3822));
    CAccountsDlg accounts(data);
    save("two-accounts", accounts);

    CAccountPropertiesDlg stored;
    stored.m_userName = "alice";
    stored.m_password = "0123456789abcdef0123456789abcdef";
    stored.m_updateServer = "update.corvex.test";
    stored.m_updatePort = 3822;
    save("stored-account", stored);
}

void RenderHosts(const Saver& save) {
    // The adapter list is saved here and put back at the end, so the two invented adapters do not
    // carry over into any later picture.
    const CAdapterList saved = RememberedAdapters();
    RememberedAdapters() = {{"eth0", "10.0.0.5"}, {"wlan0", "192.168.1.20"}};
    CHostDlg adapters;
    adapters.m_accountText = "Account: alice";
    adapters.m_titleText = "Host: www.example.test";
    adapters.m_addressType = AddressInterface;
    adapters.m_interfaceNumber = 1;
    save("two-adapters", adapters);

    CHostDlg fixed;
    fixed.m_accountText = "Account: alice";
    fixed.m_titleText = "Host: mail.example.test";
    fixed.m_addressType = AddressStatic;
    fixed.m_ipAddress = "203.0.113.7";
    save("static", fixed);
    RememberedAdapters() = saved;
}

// The same dialog class is saved once for each value of the flag, which gives the two closing
// welcome pictures.
void RenderWelcomes(const Saver& save) {
    CWelcome2Dlg configured;
    configured.m_accountsConfigured = true;
    save("configured", configured);
    CWelcome2Dlg none;
    none.m_accountsConfigured = false;
    save("not-configured", none);
}

} // namespace

bool RenderFilledDialogs(const QString& folder, QStringList& written) {
    bool ok = true;
    // The file name is the dialog's template id plus the tag: a template with id 7 saved as
    // "static" becomes dialog-7-static.png. ok gathers every save's result, while the callers
    // ignore what a single call returns.
    Saver save = [&](const char* what, CDialog& dialog) {
        const QString name = QStringLiteral("dialog-%1-%2.png").arg(dialog.Template().id).arg(what);
        const bool saved = SavePicture(DialogPicture(dialog), folder, name, written);
        ok &= saved;
        return saved;
    };
    // Each helper saves its pictures through the same saver, so a failure in any of them makes the
    // whole result false.
    RenderAccounts(save);
    RenderHosts(save);
    RenderWelcomes(save);
    return ok;
}
