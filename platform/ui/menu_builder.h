// Qt menus from the menu resources.
#pragma once

#include "resources/menus.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The menu bar of a menu resource: one menu per top-level item.
QMenuBar* BuildMenuBar(const MenuResource& menu, QWidget* parent);
// A popup menu of the items, with its submenus.
QMenu* BuildMenu(const std::vector<MenuItem>& items, QWidget* parent);
// The first submenu of a menu resource as a popup (the tray menu), or nullptr.
QMenu* BuildPopupMenu(const MenuResource& menu, QWidget* parent);
// Makes the action the menu's default item, shown in bold.
void SetDefaultItem(QMenu* menu, QAction* action);

// The command id an action of these menus sends; 0 for others.
unsigned MenuCommand(const QAction* action);
