/*
 * Builds Qt menus recursively from menu resources. Popup items become titled submenus, parented to
 * the menu that holds them. Plain items become actions whose data carries the command id, which
 * MenuCommand reads back.
 */
#include "platform/ui/menu_builder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {
QString Text(const MenuItem& item) {
    return QString::fromUtf8(item.text);
}

void AddItems(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        if (item.IsPopup()) {
            QMenu* submenu = BuildMenu(item.popup, menu);
            submenu->setTitle(Text(item));
            menu->addMenu(submenu);
            continue;
        }
        // Text after a TAB is the key shown at the right, as QMenu expects.
        QAction* action = menu->addAction(Text(item));
        // The command id stored here is what MenuCommand returns for this action.
        action->setData(item.command);
        if (item.isDefault)
            SetDefaultItem(menu, action);
    }
}
} // namespace

QMenu* BuildMenu(const std::vector<MenuItem>& items, QWidget* parent) {
    auto* menu = new QMenu(parent);
    AddItems(menu, items);
    return menu;
}

QMenuBar* BuildMenuBar(const MenuResource& menu, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    for (const MenuItem& item : menu.items) {
        // Plain top-level items become actions placed directly on the bar.
        if (!item.IsPopup()) {
            QAction* action = bar->addAction(Text(item));
            action->setData(item.command);
            continue;
        }
        QMenu* popup = BuildMenu(item.popup, bar);
        popup->setTitle(Text(item));
        bar->addMenu(popup);
    }
    return bar;
}

QMenu* BuildPopupMenu(const MenuResource& menu, QWidget* parent) {
    // Only the first popup item is used; later ones are ignored. Returns nullptr when there is
    // none.
    for (const MenuItem& item : menu.items)
        if (item.IsPopup())
            return BuildMenu(item.popup, parent);
    return nullptr;
}

void SetDefaultItem(QMenu* menu, QAction* action) {
    // Copies the action's own font, so only boldness changes.
    QFont bold = action->font();
    bold.setBold(true);
    action->setFont(bold);
    menu->setDefaultAction(action);
}

unsigned MenuCommand(const QAction* action) {
    // An action without data gives 0 from toUInt.
    return action != nullptr ? action->data().toUInt() : 0;
}
