// "Tessary Host Information" (template 104): how one host, and with it its
// whole group, gets its address: automatically, from one local adapter, or
// (for a static host kept at the service's web site) not from here at all;
// and whether it is updated from this computer.
//
// The presentation is fixed at opening by the address type: Editable, or
// Static (address box and check box disabled, the note shown).
#pragma once

#include "config/host_list.h"
#include "platform/ui/dialog.h"

#include <string>

class QComboBox;

class CHostDlg : public CDialog {
    Q_OBJECT

public:
    enum ControlId : int {
        IDC_ADDRESS = 1008,
        IDC_ACCOUNT = 1019,
        IDC_CONFIGURE = 1027,
        IDC_STATIC_NOTE = 1028,
        IDC_NO_UPDATES = 1029,
    };

    explicit CHostDlg(QWidget* parent = nullptr);

    // Set by the caller before showing.
    std::string m_accountText; // "Account: <user name>"
    std::string m_titleText;   // "Host: <host name>"
    // The host's address settings; after IDOK the choice made.
    int m_addressType = AddressAutomatic;
    int m_interfaceNumber = -1; // index into the remembered adapters
    std::string m_ipAddress;
    int m_noUpdates = 0;
    // The address box's text.
    std::string m_selectionText;

    QComboBox* AddressBox() const { return m_addresses; }
    bool IsStaticPresentation() const { return m_static; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    // Maps the selected entry back to an address type and interface number.
    void OnOK() override;

private:
    void FillAddressBox();
    void ShowStatic();
    void OnConfigure();

    QComboBox* m_addresses;
    bool m_static = false;
};
