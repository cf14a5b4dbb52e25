/*
 * Shows the result of a gateway search that the dialog starts when it opens and stops when it
 * closes or is destroyed. The search calls back on another thread, and each callback is queued to
 * the dialog's thread. There, OnDeviceFound fills in the status, the model name, the external
 * address and the port mappings. OnSearchComplete reports failure only when no gateway was
 * accepted. The status text goes through data exchange, while the name label and the mapping list
 * are set directly.
 */
#include "desktop/dialogs/routers_dlg.h"

#include "desktop/dialogs/styled_label.h"
#include "platform/ui/data_exchange.h"
#include "resources/string_table.h"

#include <QListWidget>

namespace {
constexpr int kStatusTextId = 1035;
constexpr int kPortMappingListId = 1036;
constexpr int kRouterNameId = 1040;
constexpr int kExternalAddressId = 1041;
constexpr int kRouterNameCharHeight = 12;

// "TCP 8080 → 192.168.1.20:80 (Web server)"
QString PortMappingText(const UPnPPortMapping& mapping) {
    QString text = QStringLiteral("%1 %2 \u2192 %3:%4")
                       .arg(QString::fromStdString(mapping.protocol))
                       .arg(mapping.externalPort)
                       .arg(QString::fromStdString(mapping.internalClient))
                       .arg(mapping.internalPort);
    if (!mapping.description.empty())
        text += QStringLiteral(" (%1)").arg(QString::fromStdString(mapping.description));
    return text;
}
} // namespace

CRoutersDlg::CRoutersDlg(GatewaySearchStarter startSearch, QWidget* parent)
    : CDialog(IDD_ROUTERS, parent), m_startSearch(std::move(startSearch)),
      m_routerName(SubclassDlgItem<CStyledLabel>(kRouterNameId)),
      m_portMappings(DlgItem<QListWidget>(kPortMappingListId)) {}

CRoutersDlg::~CRoutersDlg() {
    // The stop here covers a dialog destroyed without done; after done has run, m_search has
    // already been moved out, so this passes an empty pointer.
    StopSearch();
}

bool CRoutersDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Clears the label's template text until a gateway arrives; the setters return the label, so
    // the calls chain.
    m_routerName->SetBold(true).SetCharHeight(kRouterNameCharHeight).SetCaption(QString());
    // The looking text is shown before the search starts, so a later found or not-found report
    // overwrites it.
    m_statusText = kLookingText;
    UpdateData(false);
    StartSearch();
    return true;
}

void CRoutersDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kStatusTextId, m_statusText);
}

void CRoutersDlg::OnOK() {
    EndDialog(IDOK);
}

void CRoutersDlg::done(int result) {
    // The search stops before the base class ends the dialog.
    StopSearch();
    CDialog::done(result);
}

void CRoutersDlg::StartSearch() {
    if (!m_startSearch)
        return;
    // The search calls these on its own thread; each hands its report to the
    // dialog's thread. The search is cancelled before the dialog goes away,
    // and Qt drops reports still queued for a destroyed dialog.
    GatewaySearchCallbacks callbacks;
    // The queued lambda captures its own copy of device, so the report still holds it after the
    // search's call has returned.
    callbacks.deviceFound = [this](UPnPDeviceRef device) {
        QMetaObject::invokeMethod(
            this, [this, device] { OnDeviceFound(device); }, Qt::QueuedConnection);
    };
    callbacks.searchComplete = [this] {
        QMetaObject::invokeMethod(
            this, [this] { OnSearchComplete(); }, Qt::QueuedConnection);
    };
    // An empty starter returns early above and leaves m_search null.
    m_search = m_startSearch(std::move(callbacks));
}

void CRoutersDlg::StopSearch() {
    AbandonGatewaySearch(std::move(m_search));
}

void CRoutersDlg::OnDeviceFound(const UPnPDeviceRef& device) {
    // A null device, or a device of another type, leaves any accepted gateway in place.
    if (device == nullptr || !IsInternetGatewayType(device->DeviceType()))
        return;
    // A later gateway replaces an earlier one, and its status, name, address and mappings are all
    // shown again.
    m_gateway = device;
    m_statusText = kFoundText;
    UpdateData(false);
    m_routerName->SetCaption(QString::fromStdString(device->ModelName()));
    m_routerName->update();
    ShowExternalAddress();
    RefreshPortMappings();
}

void CRoutersDlg::OnDeviceRemoved(const UPnPDeviceRef&) {}

void CRoutersDlg::OnSearchComplete() {
    // Once a gateway has been accepted, the found text stays.
    if (m_gateway != nullptr)
        return;
    m_statusText = kNotFoundText;
    UpdateData(false);
}

void CRoutersDlg::ShowExternalAddress() {
    const std::string& address = m_gateway->ExternalAddress();
    // An empty address clears the field instead of showing the format string with nothing filled
    // in.
    SetDlgItemText(kExternalAddressId,
                   address.empty()
                       ? QString()
                       : QString::fromStdString(LoadResString(IDS_GATEWAY_EXTERNAL_ADDRESS))
                             .arg(QString::fromStdString(address)));
}

void CRoutersDlg::RefreshPortMappings() {
    // The list is cleared first, so a second gateway's mappings replace the first gateway's
    // instead of adding to them.
    m_portMappings->clear();
    for (const UPnPPortMapping& mapping : m_gateway->PortMappings())
        m_portMappings->addItem(PortMappingText(mapping));
}
