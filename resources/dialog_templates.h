// Dialog templates of the desktop client, as plain data for the UI layer to
// turn into real dialogs. Positions and sizes are in dialog units; controls
// are listed in tab order, which is also their stacking order (later ones
// paint over earlier ones).
#pragma once

#include <cstdint>
#include <vector>

// Ids a dialog ends with.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// Controls that nothing addresses.
constexpr int IDC_STATIC = -1;

// Dialog template ids.
enum DialogId : int {
    IDD_ABOUT = 100,
    IDD_HOST = 104,
    IDD_ACCOUNTS = 106,
    IDD_ACCOUNT_PROPERTIES = 107,
    IDD_STATUS_LOG = 108,
    IDD_WELCOME = 109,
    IDD_WELCOME2 = 110,
    IDD_CONFIRM = 111,
    IDD_ROUTERS = 113,
    IDD_OPTIONS = 153,
};

// Control ids shared by several templates.
enum DialogControlId : int {
    IDC_HEADER_TITLE = 1023,  // title of the white band
    IDC_HEADER_SQUARE = 1024, // white square in the band
    IDC_HEADER_RULE = 1022,   // rule under the band
    IDC_BOTTOM_RULE = 1021,   // rule over the bottom buttons
};

enum class ControlKind : std::uint8_t {
    Text,            // static text
    WhiteRect,       // static rectangle in the window colour
    Icon,            // static icon (iconId); sized to the icon
    PushButton,      //
    DefPushButton,   // the dialog's default button
    AutoCheckBox,    //
    AutoRadioButton, // a group starts at ControlGroup and runs to the next one
    Edit,            //
    DropDownList,    // combo box without typing; cy is the height when dropped
    ListBox,         //
    IconList,        // list view in icon view
};

// Style bits of a control; the kind says which of them mean something.
enum ControlStyle : std::uint32_t {
    ControlHidden = 1u << 0,
    ControlDisabled = 1u << 1,
    ControlGroup = 1u << 2,
    ControlTabStop = 1u << 3,
    ControlBorder = 1u << 4,
    ControlVScroll = 1u << 5,
    ControlHScroll = 1u << 6,
    // Static text.
    StaticRight = 1u << 8,
    StaticCenter = 1u << 9,
    StaticNoPrefix = 1u << 10, // '&' shows as typed
    StaticNotify = 1u << 11,   // receives mouse clicks
    // Edit.
    EditPassword = 1u << 12,
    EditReadOnly = 1u << 13,
    EditMultiLine = 1u << 14,
    EditAutoHScroll = 1u << 15,
    EditAutoVScroll = 1u << 16,
    // List box.
    ListNotify = 1u << 17,
    ListNoIntegralHeight = 1u << 18,
    // Icon list.
    IconListAlignLeft = 1u << 19,
    IconListSingleSel = 1u << 20,
    IconListShowSelAlways = 1u << 21,
};

// Style bits of a dialog.
enum DialogStyle : std::uint32_t {
    DialogCaption = 1u << 0,
    DialogSysMenu = 1u << 1, // system menu and close box
    DialogModalFrame = 1u << 2,
};

struct DialogControl {
    int id;
    ControlKind kind;
    std::uint32_t style;
    const char* text; // "&" marks a mnemonic unless StaticNoPrefix
    int x, y, cx, cy;
    int iconId = 0; // ControlKind::Icon only
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;
    const char* fontName;
    int pointSize;
    int fontWeight;
    std::uint32_t style;
    std::vector<DialogControl> controls;

    // The control with this id, or nullptr (IDC_STATIC finds nothing).
    const DialogControl* FindControl(int controlId) const;
};

// The service's web site as the dialogs name it.
extern const char kServiceWebDomain[];

// The template with this id, or nullptr. The data lives for the whole program.
const DialogTemplate* FindDialogTemplate(int id);
// Every template, in id order.
const std::vector<DialogTemplate>& AllDialogTemplates();
