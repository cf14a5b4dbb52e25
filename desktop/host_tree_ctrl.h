// The main window's tree of accounts, their update groups and hosts.
//
// Top-level items are accounts (item data: the account id), their children
// groups (data -1), the groups' children hosts (data: the host's index in
// the host list). Images come from one list of six 16 x 16 icons.
//
// A run marks one host per status message, so FindHostItem is a look-up in
// a table kept by Rebuild, not a walk of the tree: a run's cost in the
// window stays proportional to its hosts. The one column is as wide as the
// widest name (measured once per rebuild), so long names scroll sideways
// instead of being cut.
#pragma once

#include "config/account_list.h"
#include "config/host_list.h"

#include <QTreeWidget>
#include <string>
#include <vector>

// Image indexes into the tree's image list, in the order they are added.
enum TreeImage : int {
    kImageAccount = 0,
    kImageGroup = 1,
    kImageHost = 2,
    kImageHostFailed = 3,
    kImageMxHost = 4,
    kImageMxHostFailed = 5,
};

// The host's image: the mail-exchanger kind only for the type "MX" exactly.
TreeImage HostImage(const std::string& hostType, bool failed);

class CHostTreeCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CHostTreeCtrl(QWidget* parent = nullptr);

    // Deletes every item and inserts the accounts with their groups and hosts.
    void Rebuild(const CAccountList& accounts, const CHostList& hosts);

    // The host item showing this host-list index, or nullptr.
    QTreeWidgetItem* FindHostItem(int hostIndex) const;
    void SetItemImage(QTreeWidgetItem* item, TreeImage image);
    TreeImage ItemImage(const QTreeWidgetItem* item) const;
    static int ItemData(const QTreeWidgetItem* item);

    // The host-list index of the selected item when it is a host item, else -1.
    int SelectedHostIndex() const;

    // Commands are offered to the tree before the frame; it handles none.
    virtual bool OnCommand(unsigned id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeWidgetItem* InsertAccount(const CAccount& account);
    void InsertHost(QTreeWidgetItem* accountItem, const CHost& host, int hostIndex);
    QTreeWidgetItem* NewItem(const QString& text, TreeImage image, int data);
    void FitColumn();

    std::vector<QIcon> m_images;
    std::vector<QTreeWidgetItem*> m_hostItems; // by host-list index; null when not shown
    int m_contentWidth = 0;                    // of the widest item, at the last rebuild
};
