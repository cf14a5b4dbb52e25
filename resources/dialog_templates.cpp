/*
 * Builds every dialog template of the client as data, once, on the first call to
 * AllDialogTemplates, and serves lookups of templates and of controls inside them. MakeTemplates
 * appends the templates in ascending id order, which AllDialogTemplates promises, so a new
 * template must go in its id's place. The vector is a function-local static that is never changed
 * afterwards, so pointers from FindDialogTemplate and FindControl stay valid for the whole
 * program. The two welcome dialogs copy one shared header list and then append their own controls.
 */
#include "resources/dialog_templates.h"

#include "resources/resource_ids.h"
#include "resources/web_domain.h"

#include <algorithm>

// The same macro is also pasted into button and text literals below by string concatenation; this
// array gives that text to code that needs it at run time.
const char kServiceWebDomain[] = TESSARY_WEB_DOMAIN;

namespace {

using K = ControlKind;

// Every template below uses this frame: a caption, the system menu with its close box, and a modal
// frame.
constexpr std::uint32_t kFrame = DialogCaption | DialogSysMenu | DialogModalFrame;
constexpr std::uint32_t kTab = ControlTabStop;
// Edits add a border and horizontal auto-scroll, so text longer than the box scrolls instead of
// stopping.
constexpr std::uint32_t kEdit = ControlTabStop | ControlBorder | EditAutoHScroll;

constexpr const char* kSansSerif = "MS Sans Serif";
// About and Options use this face; every other template uses kSansSerif.
constexpr const char* kShellDlg = "MS Shell Dlg";

// Each entry gives id, caption, cx, cy, font name, point size, weight, style and controls. Every
// template uses 8 points at weight 400.
std::vector<DialogTemplate> MakeTemplates() {
    std::vector<DialogTemplate> all;

    // The icon control draws IDI_APP through its iconId. StaticNoPrefix makes any '&' in the two
    // texts show as typed.
    all.push_back({IDD_ABOUT,
                   "About Tessary",
                   235,
                   159,
                   kShellDlg,
                   8,
                   400,
                   kFrame,
                   {
                       {IDC_STATIC, K::Icon, 0, "", 11, 17, 20, 20, IDI_APP},
                       {IDC_STATIC, K::Text, StaticNoPrefix, "Tessary for Corvex", 7, 62, 119, 8},
                       {IDC_STATIC, K::Text, StaticNoPrefix, "Version 3.0", 7, 72, 119, 8},
                       {IDOK, K::DefPushButton, kTab, "OK", 178, 136, 50, 16},
                   }});

    // The header band is a white rectangle over the top 35 units, a title, a small white square
    // and a rule at y 32. The drop-down's cy of 66 is its dropped height (95 to 161), so when open
    // it covers 1028 and the configure button. 1027 and 1029 come after Cancel, so they are last
    // in tab order although they sit higher.
    all.push_back(
        {IDD_HOST,
         "Tessary Host Information",
         314,
         193,
         kSansSerif,
         8,
         400,
         kFrame,
         {
             {IDC_STATIC, K::WhiteRect, 0, "", 0, 0, 313, 35},
             {IDC_HEADER_TITLE, K::Text, 0, "Host Properties", 7, 12, 155, 16},
             {IDC_HEADER_SQUARE, K::WhiteRect, 0, "", 265, 2, 15, 13},
             {IDC_HEADER_RULE, K::Text, 0, "", 0, 32, 313, 8},
             {1019, K::Text, 0, "Account:", 31, 50, 262, 8},
             {IDC_STATIC, K::Text, 0,
              "Select the IP address to which this host or group of hosts should point.", 31, 85,
              222, 8},
             {1008, K::DropDownList, kTab | ControlVScroll, "", 31, 95, 249, 66},
             {1028, K::Text, ControlHidden,
              "Static addresses must be edited online. Click the button below to configure this "
              "host.",
              31, 111, 265, 8},
             {IDC_BOTTOM_RULE, K::Text, 0, "", 0, 154, 313, 8},
             {IDOK, K::DefPushButton, kTab, "OK", 196, 170, 50, 16},
             {IDCANCEL, K::PushButton, kTab, "Cancel", 255, 170, 50, 16},
             {1027, K::PushButton, kTab, "Configure this host on " TESSARY_WEB_DOMAIN, 100, 123,
              112, 14},
             {1029, K::AutoCheckBox, kTab, "Do not update this account from this computer.", 31, 66,
              163, 10},
         }});

    // The icon list spans the full width of the top. Edit (1017) is listed last, so the tab order
    // reaches it after Close even though it sits between Add and Remove.
    all.push_back(
        {IDD_ACCOUNTS,
         "Tessary Account Management",
         257,
         190,
         kSansSerif,
         8,
         400,
         kFrame,
         {
             {1013, K::IconList,
              kTab | ControlBorder | IconListAlignLeft | IconListSingleSel | IconListShowSelAlways,
              "", 0, 0, 257, 106},
             {1014, K::PushButton, kTab, "&Add an Account", 7, 113, 66, 14},
             {1016, K::PushButton, kTab, "&Sign up for a New Account", 8, 169, 110, 14},
             {1015, K::PushButton, kTab, "&Remove this Account", 175, 112, 75, 14},
             {IDC_BOTTOM_RULE, K::Text, 0, "", 0, 155, 257, 8},
             {IDOK, K::DefPushButton, kTab, "Close", 198, 167, 51, 16},
             {1017, K::PushButton, kTab, "&Edit this Account", 89, 113, 70, 14},
         }});

    // The password edit adds EditPassword to kEdit. Change (1026) sits just right of it: the edit
    // ends at x 165 and the button starts at 167. Because Change is listed last, it is the final
    // tab stop.
    all.push_back({IDD_ACCOUNT_PROPERTIES,
                   "Account Properties",
                   220,
                   209,
                   kSansSerif,
                   8,
                   400,
                   kFrame,
                   {
                       {IDC_STATIC, K::WhiteRect, 0, "", 0, 0, 219, 35},
                       {IDC_HEADER_TITLE, K::Text, 0, "Account Properties", 7, 12, 141, 16},
                       {IDC_HEADER_SQUARE, K::WhiteRect, 0, "", 169, 3, 15, 13},
                       {IDC_HEADER_RULE, K::Text, 0, "", 0, 32, 219, 8},
                       {IDC_STATIC, K::Text, 0,
                        "Enter the user name and password you received when you signed up for "
                        "your Corvex account.",
                        21, 43, 178, 19},
                       {IDC_STATIC, K::Text, 0, "&User Name:", 33, 75, 38, 8},
                       {1009, K::Edit, kEdit, "", 78, 72, 119, 14},
                       {IDC_STATIC, K::Text, 0, "&Password:", 37, 100, 34, 8},
                       {1010, K::Edit, kEdit | EditPassword, "", 78, 97, 87, 14},
                       {IDC_STATIC, K::Text, 0, "Update &Server:", 22, 125, 49, 8},
                       {1011, K::Edit, kEdit, "", 78, 122, 119, 14},
                       {IDC_STATIC, K::Text, 0, "Update Por&t:", 30, 150, 41, 8},
                       {1012, K::Edit, kEdit, "", 78, 147, 119, 14},
                       {IDC_BOTTOM_RULE, K::Text, 0, "", 0, 170, 219, 8},
                       {IDOK, K::DefPushButton, kTab, "OK", 101, 185, 50, 16},
                       {IDCANCEL, K::PushButton, kTab, "Cancel", 161, 185, 50, 16},
                       {1026, K::PushButton, kTab, "&Change", 167, 97, 30, 14},
                   }});

    // One read-only multiline edit with both scroll bars fills the dialog above Close. Close, at x
    // 137 and 50 wide, is centred in the 325-unit width.
    all.push_back({IDD_STATUS_LOG,
                   "Status Log",
                   325,
                   225,
                   kSansSerif,
                   8,
                   400,
                   kFrame,
                   {
                       {1025, K::Edit,
                        kTab | ControlBorder | ControlVScroll | ControlHScroll | EditMultiLine |
                            EditReadOnly | EditAutoHScroll | EditAutoVScroll,
                        "", 7, 7, 311, 181},
                       {IDOK, K::DefPushButton, kTab, "Close", 137, 202, 50, 16},
                   }});

    // Copied by value into each welcome template, so what one template appends never reaches the
    // other.
    const std::vector<DialogControl> welcomeHeader = {
        {IDC_STATIC, K::WhiteRect, 0, "", 0, 0, 299, 35},
        {IDC_HEADER_TITLE, K::Text, 0, "Welcome to Tessary for Corvex", 9, 12, 155, 16},
        {IDC_HEADER_SQUARE, K::WhiteRect, 0, "", 248, 3, 15, 13},
        {IDC_HEADER_RULE, K::Text, 0, "", 0, 32, 299, 8},
    };

    // The template starts with the header, so the header controls come first in tab and paint
    // order and the insert below goes after them.
    DialogTemplate welcome{
        IDD_WELCOME,  "Welcome to Tessary for Corvex", 300, 201, kSansSerif, 8, 400, kFrame,
        welcomeHeader};
    welcome.controls.insert(
        welcome.controls.end(),
        {
            {IDC_STATIC, K::Text, 0,
             "Welcome to Tessary. If you already have an account on " TESSARY_WEB_DOMAIN
             ", you are ready to get started. Otherwise, you can click the button below to "
             "create a new account.",
             19, 61, 261, 23},
            {1031, K::PushButton, kTab, "&Create an account on " TESSARY_WEB_DOMAIN, 89, 93, 122,
             14},
            {IDC_STATIC, K::Text, 0,
             "Once you have your Corvex account, click continue to get started with Tessary.", 19,
             126, 261, 23},
            {IDC_BOTTOM_RULE, K::Text, 0, "", 1, 162, 299, 8},
            {IDOK, K::DefPushButton, kTab, "Continue", 229, 178, 50, 16},
        });
    // Pushes a copy; the local is not used afterwards.
    all.push_back(welcome);

    DialogTemplate welcome2{
        IDD_WELCOME2, "Welcome to Tessary for Corvex", 300, 201, kSansSerif, 8, 400, kFrame,
        welcomeHeader};
    // Id 1032 also names the text of IDD_CONFIRM. FindControl searches one template at a time, so
    // the reuse does not clash.
    welcome2.controls.insert(welcome2.controls.end(),
                             {
                                 {1032, K::Text, 0, "Message", 19, 89, 261, 39},
                                 {IDC_BOTTOM_RULE, K::Text, 0, "", 1, 162, 299, 8},
                                 {IDOK, K::DefPushButton, kTab, "Start Tessary", 229, 178, 50, 16},
                             });
    all.push_back(welcome2);

    // The dialog ends with IDYES or IDNO; Yes is the default button.
    all.push_back(
        {IDD_CONFIRM,
         "Confirm",
         186,
         89,
         kSansSerif,
         8,
         400,
         kFrame,
         {
             {1032, K::Text, 0, "Text", 7, 7, 172, 30},
             {1033, K::AutoCheckBox, kTab, "Do not show this message again.", 33, 46, 120, 10},
             {IDYES, K::DefPushButton, kTab, "&Yes", 37, 66, 50, 16},
             {IDNO, K::PushButton, kTab, "&No", 99, 66, 50, 16},
         }});

    // Close is listed first, so it is the first tab stop. Edit (1017, the same id as in the
    // accounts dialog) is listed last but sits between Add and Remove.
    all.push_back({IDD_ROUTERS,
                   "Internet Gateway Configuration",
                   266,
                   198,
                   kSansSerif,
                   8,
                   400,
                   kFrame,
                   {
                       {IDOK, K::DefPushButton, kTab, "Close", 208, 175, 50, 16},
                       {1035, K::Text, 0,
                        "Tessary has detected the following Internet gateway on your network.", 27,
                        14, 227, 8},
                       {1040, K::Text, 0, "Router Name", 27, 25, 195, 8},
                       // The gateway's external address, under its model name.
                       {1041, K::Text, 0, "", 27, 38, 195, 8},
                       {1039, K::Text, 0, "Port mappings", 27, 53, 59, 8},
                       {1036, K::ListBox,
                        kTab | ListNotify | ListNoIntegralHeight | ControlBorder | ControlVScroll,
                        "", 27, 64, 162, 79},
                       {1037, K::PushButton, kTab, "&Add", 27, 148, 50, 14},
                       {1038, K::PushButton, kTab, "&Remove", 137, 148, 50, 14},
                       {1017, K::PushButton, kTab, "&Edit", 82, 148, 50, 14},
                   }});

    // Only 1003 carries ControlGroup and a tab stop, so the three radio buttons form one group
    // entered at the first; 1004 and 1005 have no tab stop of their own.
    all.push_back(
        {IDD_OPTIONS,
         "Tessary Options",
         276,
         182,
         kShellDlg,
         8,
         400,
         kFrame,
         {
             {IDC_STATIC, K::WhiteRect, 0, "", 0, 0, 276, 35},
             {IDC_HEADER_TITLE, K::Text, 0, "Options", 13, 12, 155, 16},
             {IDC_HEADER_SQUARE, K::WhiteRect, 0, "", 226, 3, 15, 13},
             {IDC_HEADER_RULE, K::Text, 0, "", 0, 32, 276, 8},
             {1003, K::AutoRadioButton, kTab | ControlGroup, "Launch this client when I log in.",
              47, 58, 144, 10},
             {1004, K::AutoRadioButton, 0, "Run Tessary as a background service.", 47, 72, 144, 10},
             {1005, K::AutoRadioButton, 0, "Do not automatically start Tessary.", 47, 86, 144, 10},
             {1002, K::AutoCheckBox, kTab, "Automatically send an update when my IP changes.", 47,
              115, 181, 10},
             {IDC_BOTTOM_RULE, K::Text, 0, "", 0, 147, 276, 8},
             {IDOK, K::DefPushButton, kTab, "OK", 148, 161, 50, 14},
             {IDCANCEL, K::PushButton, kTab, "Cancel", 210, 161, 50, 14},
         }});

    // Taken by the function-local static in AllDialogTemplates.
    return all;
}

} // namespace

// Linear search in tab order; a pointer into this template's vector, valid as long as the
// template.
const DialogControl* DialogTemplate::FindControl(int controlId) const {
    // IDC_STATIC labels many controls of one template, so a match on it would be arbitrary; it
    // finds nothing instead.
    if (controlId == IDC_STATIC)
        return nullptr;
    auto it = std::find_if(controls.begin(), controls.end(),
                           [controlId](const DialogControl& c) { return c.id == controlId; });
    return it == controls.end() ? nullptr : &*it;
}

const std::vector<DialogTemplate>& AllDialogTemplates() {
    // Built on the first call and initialised only once, even when several threads make that first
    // call together, as the language requires for function-local statics.
    static const std::vector<DialogTemplate> templates = MakeTemplates();
    return templates;
}

// Linear scan of the ten templates; an unknown id gives nullptr.
const DialogTemplate* FindDialogTemplate(int id) {
    for (const DialogTemplate& t : AllDialogTemplates())
        if (t.id == id)
            return &t;
    return nullptr;
}
