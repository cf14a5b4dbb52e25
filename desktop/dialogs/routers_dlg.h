// The Internet gateway dialog: whether a gateway of the local network was
// found, its model name, its external address and its port mappings. The search it starts when it
// opens reports through the three notification operations, always on the
// user-interface thread; closing the dialog abandons the search.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/upnp/gateway_search.h"

#include <functional>
#include <memory>
#include <string>

class CStyledLabel;
class QListWidget;

// Starts the search the dialog reports from; StartGatewaySearch searches the
// local network.
using GatewaySearchStarter = std::function<std::unique_ptr<CGatewaySearch>(GatewaySearchCallbacks)>;

class CRoutersDlg : public CDialog {
    Q_OBJECT

public:
    static constexpr const char* kLookingText = "Looking for Internet gateways...";
    static constexpr const char* kFoundText = "Tessary found your Internet gateway.";
    static constexpr const char* kNotFoundText = "Tessary did not find any Internet gateways.";

    // An empty startSearch starts nothing: the dialog waits for calls.
    explicit CRoutersDlg(GatewaySearchStarter startSearch, QWidget* parent = nullptr);
    ~CRoutersDlg() override;

    // Accepts a device whose type names an Internet gateway device in place
    // of any earlier one, and shows it; ignores any other device.
    virtual void OnDeviceFound(const UPnPDeviceRef& device);
    // Nothing: the dialog keeps what it shows.
    virtual void OnDeviceRemoved(const UPnPDeviceRef& device);
    // Says that nothing was found, unless a gateway was.
    virtual void OnSearchComplete();

    // The accepted gateway, or null.
    const UPnPDeviceRef& Gateway() const { return m_gateway; }

    void done(int result) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    // Close ends the dialog without reading the controls.
    void OnOK() override;

private:
    void StartSearch();
    void StopSearch();
    void ShowExternalAddress();
    void RefreshPortMappings();

    GatewaySearchStarter m_startSearch;
    std::unique_ptr<CGatewaySearch> m_search;
    CStyledLabel* m_routerName;
    QListWidget* m_portMappings;
    std::string m_statusText;
    UPnPDeviceRef m_gateway;
};
