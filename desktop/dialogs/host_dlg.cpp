#include "desktop/dialogs/host_dlg.h"

#include "client/adapters.h"
#include "desktop/dialogs/dialog_header.h"
#include "desktop/dialogs/styled_label.h"
#include "desktop/web_pages.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/url_opener.h"

#include <QComboBox>

namespace {
// Entry 0 of the address box; adapter i is entry i + 1.
constexpr const char* kAutomatic = "Automatic";
} // namespace

CHostDlg::CHostDlg(QWidget* parent)
    : CDialog(IDD_HOST, parent), m_addresses(DlgItem<QComboBox>(IDC_ADDRESS)) {
    AttachDialogHeader(*this);
    SetCommandHandler(IDC_CONFIGURE, [this] { OnConfigure(); });
}

void CHostDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_ACCOUNT, m_accountText);
    DDX_Text(dx, IDC_HEADER_TITLE, m_titleText);
    DDX_CBString(dx, IDC_ADDRESS, m_selectionText);
    DDX_Check(dx, IDC_NO_UPDATES, m_noUpdates);
}

bool CHostDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* title = DlgItem<CStyledLabel>(IDC_HEADER_TITLE))
        title->SetCaption(QString::fromStdString(m_titleText));
    FitHeaderTitle(*this);
    FillAddressBox();
    switch (m_addressType) {
    case AddressAutomatic:
        m_addresses->setCurrentIndex(0);
        break;
    case AddressInterface: {
        const int entry = m_interfaceNumber + 1;
        m_addresses->setCurrentIndex(entry > 0 && entry < m_addresses->count() ? entry : 0);
        break;
    }
    case AddressStatic:
        ShowStatic();
        break;
    default:
        m_addresses->setCurrentIndex(-1);
        break;
    }
    return true;
}

void CHostDlg::FillAddressBox() {
    m_addresses->clear();
    m_addresses->addItem(kAutomatic);
    for (const CAdapterAddress& adapter : RememberedAdapters())
        m_addresses->addItem(
            QString::fromStdString(adapter.address + " (" + adapter.description + ")"));
}

void CHostDlg::ShowStatic() {
    m_static = true;
    m_addresses->addItem(QString::fromStdString(m_ipAddress));
    m_selectionText = m_ipAddress;
    m_addresses->setEnabled(false);
    GetDlgItem(IDC_NO_UPDATES)->setEnabled(false);
    GetDlgItem(IDC_STATIC_NOTE)->show();
    UpdateData(false); // selects the first entry that begins with the address
}

void CHostDlg::OnOK() {
    CDialog::OnOK();
    // A static host's settings are not chosen here; and only an address type
    // this program does not know opens with no entry selected. Either way
    // nothing was chosen, so the address settings come back as they went in.
    const int selected = m_addresses->currentIndex();
    if (m_static || selected < 0)
        return;
    m_addressType = selected == 0 ? AddressAutomatic : AddressInterface;
    m_interfaceNumber = selected == 0 ? 0 : selected - 1;
    m_ipAddress.clear();
}

void CHostDlg::OnConfigure() {
    OpenUrl(ServicePage(kManagePath));
}
