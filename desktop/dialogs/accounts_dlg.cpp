#include "desktop/dialogs/accounts_dlg.h"

#include "config/data_edits.h"
#include "desktop/dialogs/account_edits.h"
#include "desktop/dialogs/dialog_header.h"
#include "desktop/web_pages.h"
#include "platform/ui/url_opener.h"
#include "resources/icons.h"

#include <QEvent>
#include <QListWidget>

CAccountsDlg::CAccountsDlg(CSharedData& data, QWidget* parent)
    : CDialog(IDD_ACCOUNTS, parent), m_data(data), m_list(DlgItem<QListWidget>(IDC_ACCOUNT_LIST)) {
    AttachDialogHeader(*this);
    SetCommandHandler(IDC_ADD, [this] { OnAdd(); });
    SetCommandHandler(IDC_EDIT, [this] { OnEdit(); });
    SetCommandHandler(IDC_REMOVE, [this] { OnRemove(); });
    SetCommandHandler(IDC_SIGN_UP, [this] { OnSignUp(); });
    // A double-click anywhere in the list, on an item or not, edits the
    // account holding the selection mark.
    m_list->viewport()->installEventFilter(this);
    // The mark stays on the last selected item when a click on empty space
    // clears the selection; the list's current item is no stand-in, since it
    // moves to the first item when the list merely gets the focus.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        if (!selected.isEmpty())
            m_selectionMark = m_list->row(selected.front());
    });
}

bool CAccountsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    Refill();
    return true;
}

bool CAccountsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        OnEdit();
        return true;
    }
    return CDialog::eventFilter(watched, event);
}

int CAccountsDlg::SelectedAccount() const {
    return m_selectionMark;
}

void CAccountsDlg::Refill() {
    std::vector<QString> names;
    {
        std::lock_guard lock(m_data.mutex);
        for (int i = 0; i < m_data.accounts.GetCount(); ++i)
            names.push_back(QString::fromStdString(m_data.accounts[i].m_userName));
    }
    const QIcon icon = LoadResIcon(IDI_ACCOUNT);
    m_list->clear();
    m_selectionMark = -1;
    for (const QString& name : names)
        m_list->addItem(new QListWidgetItem(icon, name));
}

void CAccountsDlg::OnAdd() {
    if (AddAccountByDialog(m_data, this))
        Refill();
}

void CAccountsDlg::OnEdit() {
    const int index = SelectedAccount();
    if (index >= 0 && EditAccountByDialog(m_data, index, this))
        Refill();
}

void CAccountsDlg::OnRemove() {
    const int index = SelectedAccount();
    if (index < 0)
        return;
    {
        std::lock_guard lock(m_data.mutex);
        RemoveAccount(m_data.accounts, m_data.hosts, index);
    }
    Refill();
}

void CAccountsDlg::OnSignUp() {
    OpenUrl(ServicePage(kSignUpPath));
}
