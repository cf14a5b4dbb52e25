#include "desktop/host_tree_ctrl.h"

#include "resources/icons.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kGroupData = -1;

bool IsHostItem(const QTreeWidgetItem* item) {
    // Hosts sit under a group, which sits under an account.
    return item != nullptr && item->parent() != nullptr && item->parent()->parent() != nullptr;
}
} // namespace

TreeImage HostImage(const std::string& hostType, bool failed) {
    if (hostType == "MX")
        return failed ? kImageMxHostFailed : kImageMxHost;
    return failed ? kImageHostFailed : kImageHost;
}

CHostTreeCtrl::CHostTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    for (int id : {IDI_ACCOUNT, IDI_GROUP, IDI_HOST, IDI_HOST_FAILED, IDI_MX_HOST,
                   IDI_MX_HOST_FAILED})
        m_images.push_back(LoadResIcon(id));
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    setRootIsDecorated(true); // lines and buttons at the root too
    setItemsExpandable(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true); // the selection spans the whole row
    setFrameShape(QFrame::StyledPanel);
    // Every row is one line with a 16-pixel icon. Saying so lets the view
    // place a row by multiplying instead of adding up the heights of the
    // rows above it, which a run would pay for every host it marks.
    setUniformRowHeights(true);
    // One column as wide as its widest name (FitColumn), never cut with an
    // ellipsis: the tree scrolls sideways instead.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setResizeContentsPrecision(-1); // measure every item, not only the first ones
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QTreeWidgetItem* CHostTreeCtrl::NewItem(const QString& text, TreeImage image, int data) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kDataRole, data);
    SetItemImage(item, image);
    return item;
}

void CHostTreeCtrl::SetItemImage(QTreeWidgetItem* item, TreeImage image) {
    // A run gives most hosts the image they already show: no change, no repaint.
    if (item->data(0, kImageRole).isValid() && ItemImage(item) == image)
        return;
    item->setData(0, kImageRole, static_cast<int>(image));
    item->setIcon(0, m_images[static_cast<size_t>(image)]);
}

TreeImage CHostTreeCtrl::ItemImage(const QTreeWidgetItem* item) const {
    return static_cast<TreeImage>(item->data(0, kImageRole).toInt());
}

int CHostTreeCtrl::ItemData(const QTreeWidgetItem* item) {
    return item->data(0, kDataRole).toInt();
}

void CHostTreeCtrl::Rebuild(const CAccountList& accounts, const CHostList& hosts) {
    clear();
    m_hostItems.assign(static_cast<size_t>(hosts.GetCount()), nullptr);
    for (int a = 0; a < accounts.GetCount(); ++a) {
        QTreeWidgetItem* accountItem = InsertAccount(accounts[a]);
        for (int h = 0; h < hosts.GetCount(); ++h)
            if (hosts[h].m_accountId == accounts[a].m_accountId)
                InsertHost(accountItem, hosts[h], h);
        accountItem->setExpanded(true);
    }
    m_contentWidth = sizeHintForColumn(0);
    FitColumn();
}

void CHostTreeCtrl::FitColumn() {
    setColumnWidth(0, qMax(m_contentWidth, viewport()->width()));
}

void CHostTreeCtrl::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitColumn();
}

QTreeWidgetItem* CHostTreeCtrl::InsertAccount(const CAccount& account) {
    QString text = QStringLiteral("%1 (%2)").arg(QString::fromStdString(account.m_userName),
                                                 QString::fromStdString(account.m_updateServer));
    QTreeWidgetItem* item = NewItem(text, kImageAccount, account.m_accountId);
    addTopLevelItem(item);
    return item;
}

void CHostTreeCtrl::InsertHost(QTreeWidgetItem* accountItem, const CHost& host, int hostIndex) {
    const QString group = QString::fromStdString(host.m_group);
    QTreeWidgetItem* groupItem = nullptr;
    for (int i = 0; i < accountItem->childCount() && groupItem == nullptr; ++i)
        if (accountItem->child(i)->text(0) == group) // exact, case-sensitive
            groupItem = accountItem->child(i);
    if (groupItem == nullptr) {
        // New groups go first, so groups show newest first.
        groupItem = NewItem(group, kImageGroup, kGroupData);
        accountItem->insertChild(0, groupItem);
    }
    QTreeWidgetItem* hostItem = NewItem(QString::fromStdString(host.m_hostName),
                                        HostImage(host.m_hostType, false), hostIndex);
    groupItem->addChild(hostItem);
    groupItem->setExpanded(true);
    m_hostItems[static_cast<size_t>(hostIndex)] = hostItem;
}

QTreeWidgetItem* CHostTreeCtrl::FindHostItem(int hostIndex) const {
    // Only host items are kept here: an account's id may equal a host index.
    if (hostIndex < 0 || static_cast<size_t>(hostIndex) >= m_hostItems.size())
        return nullptr;
    return m_hostItems[static_cast<size_t>(hostIndex)];
}

int CHostTreeCtrl::SelectedHostIndex() const {
    QTreeWidgetItem* item = currentItem();
    if (!IsHostItem(item) || !item->isSelected())
        return -1;
    return ItemData(item);
}

bool CHostTreeCtrl::OnCommand(unsigned) {
    return false;
}
