/*
 * Builds the desktop and service string tables from three static arrays and hands out their texts
 * by id. BuildTable merges the shared texts, one column of the status texts and, for the desktop
 * only, the client's own texts into a hash map. TableOf builds both maps once and keeps them for
 * the life of the process. An atomic holds the selected kind, so LoadResString(id) reads whichever
 * table SelectStringTable last chose, and the desktop one until then.
 */
#include "resources/string_table.h"

#include "resources/resource_ids.h"
#include "resources/status_ids.h"

#include <atomic>
#include <unordered_map>

namespace {

// One id and its text; the arrays point these at string literals, so no entry owns or frees its
// text.
struct StringEntry {
    unsigned id;
    const char* text;
};

// Texts the two programs share word for word.
const StringEntry kSharedStrings[] = {
    {IDS_APP_NAME, "Tessary"},
    // Socket error texts, under their error codes.
    {10000, "No Error"},
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Can't assign requested address"},
    {10051, "Network is unreachable"},
    {10052, "Net dropped connection or reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10059, "Too many references, can't splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No Route to Host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc Quota Exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"},
    {10091, "Network SubSystem is unavailable"},
    {10092, "WINSOCK DLL Version out of range"},
    {10093, "Successful WSASTARTUP not yet performed"},
    {11001, "Host not found"},
    {11002, "Non-Authoritative Host not found"},
    {11003, "Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
    {11004, "Valid name, no data record of requested type"},
};

// Texts only the desktop client carries.
const StringEntry kDesktopStrings[] = {
    {IDS_STARTUP_FAILED,
     "Tessary could not start: it found no graphical session to show its window in (neither "
     "DISPLAY nor WAYLAND_DISPLAY is set). Start it from your desktop session."},
    {IDS_MAIN_CAPTION, "Tessary for Corvex"},
    {IDS_IDLE, "Ready"},
    {IDS_ENTER_INTEGER, "Please enter an integer."},
    {IDS_ENTER_INTEGER_IN, "Please enter an integer between %1 and %2."},
    {IDS_HOSTS_NOT_UPDATED, "These hosts could not be updated: %1"},
    {IDS_RETRY_PENDING, "Update failed; next try at %1"},
    {IDS_STARTUP_NO_ANSWER,
     "Tessary could not start: the graphical session named by DISPLAY or WAYLAND_DISPLAY did "
     "not answer. Start it from your desktop session."},
    {IDS_INSTALL_CANCELLED,
     "The service was not installed: the administrator's password was not given."},
    {IDS_INSTALL_NOT_PERMITTED,
     "The service was not installed: you are not allowed to install it. An administrator can "
     "install it for you."},
    {IDS_INSTALL_NO_SYSTEMD,
     "The service could not be installed: systemd does not run this computer (for example in a "
     "container), and the background service needs it."},
    {IDS_INSTALL_UNTRUSTED,
     "The service was not installed: the program folder %1, or a folder above it, can be "
     "changed by users other than root, so its programs must not run as root. Install Tessary "
     "where only root can change it."},
    {IDS_INSTALL_FAILED, "The service could not be installed or started."},
    {IDS_INSTALL_GOING_ON,
     "Tessary goes on without the service and keeps your hosts updated while it runs."},
    {IDS_INSTALLING_SERVICE, "Installing the service..."},
    {IDS_REMOVING_SERVICE, "Removing the service..."},
    {IDS_RESTARTING_SERVICE, "Restarting the service..."},
    {IDS_DATA_FOLDER_UNUSABLE,
     "Tessary cannot use its data folder %1, so your accounts, hosts and options cannot be "
     "stored. The folder belongs to the group \"tessary\": an administrator adds you to it "
     "with \"sudo usermod -aG tessary %2\", and it takes effect once you log out and log in "
     "again."},
    {IDS_WELCOME_NOT_STORED,
     "Tessary could not store its settings, so it is not configured yet. Once its data folder "
     "can be used, add your account by selecting New Account from the Accounts menu."},
    {IDS_GATEWAY_EXTERNAL_ADDRESS, "External address: %1"},
    // Status-bar prompts of the menu items, under their command ids.
    {ID_HOST_PROPERTIES, "Edit the selected host name's properties"},
    {ID_HELP_CONTENTS, "Display the table of contents for the applications documentation"},
    {ID_WEB_SERVICE_HOME, "Launch your browser to visit the Corvex home page"},
    {ID_WEB_FAQ, "Launch your web browser to view frequently asked questions"},
    {ID_WEB_MAKER_HOME, "Launch your web browser to visit Olvanse's home page"},
    {ID_WEB_SIGN_UP, "Launch your browser to sign up for Corvex services"},
    {ID_OPTIONS, "Change the program's options"},
    {ID_NEW_ACCOUNT, "Configure an account for the client to update"},
    {ID_MANAGE_ACCOUNTS, "Manage accounts configured on the system"},
    {ID_RETRIEVE_HOSTS, "Retrive the latest host information from the Corvex servers"},
    {ID_REFRESH_HOSTS, "Update hosts with the current IP address"},
    {ID_STATUS_LOG, "Open a detailed log of the latest network connection"},
    {ID_MANAGE_ACCOUNTS_ONLINE, "Launch a web browser to the online account management site"},
    {ID_CONFIGURE_HOSTS_ONLINE, "Launch a web browser to the online host configuration stie"},
    {ID_INTERNET_GATEWAY, "Show your network's Internet gateway and its external address"},
    {ID_ABOUT, "Display program information"},
};

// Status texts: the desktop client's, then the service's.
struct StatusText {
    unsigned id;
    // The text the desktop table stores under the id.
    const char* desktop;
    // The text the service table stores under the same id; BuildTable takes this column instead of
    // the desktop one when building the service map.
    const char* service;
};

// Both tables take one column of every entry, so each status id has a text in either program
// unless an earlier group already holds that id.
const StatusText kStatusTexts[] = {
    {IDS_CONNECTING, "Connecting to server...", "Connecting to server..."},
    {IDS_CONNECT_FAILED, "Failed to connect to server", "Failed to connect to server."},
    {IDS_LOGGING_IN, "Logging in...", "Logging in..."},
    {IDS_UPDATING_HOSTS, "Updating hosts...", "Updating hosts..."},
    {IDS_UPDATE_SUCCESSFUL, "Update successful", "Update successful."},
    {IDS_UPDATE_FAILED, "Update failed", "Update failed."},
    {IDS_LOGIN_FAILED, "Login failed", "Login failed."},
    {IDS_SERVER_REFUSED, "Server refused connection", "Server refused connection."},
    {IDS_INVALID_RESPONSE, "The server did not return a valid response",
     "The server did not return a valid response."},
    {IDS_RETRIEVE_FINISHED, "Finished retrieving hosts from the server",
     "Finished retrieving hosts from the server."},
    {IDS_RETRIEVING_HOSTS, "Retrieving hosts from the server...",
     "Retrieving hosts from the server..."},
    {IDS_LOGGING_OUT, "Logging out...", "Logging out.."},
    {IDS_ACCOUNT_EXPIRED, "Your account has expired", "Your account has expired."},
    {IDS_ACCOUNT_LOCKED, "Your account has been locked. Please contact support.",
     "Your account has been locked. Please contact support."},
    {IDS_INVALID_LOGIN, "Invalid user name or password", "Invalid user name or password."},
    {IDS_WELCOME_RECEIVED, "Received welcome message", "Received welcome message."},
    {IDS_HOST_INVALID, "The host is invalid. Please check your configuration.",
     "The host is invalid. Please check your configuration."},
    {IDS_IP_INVALID, "The IP is invalid. Please check your configuration.",
     "The IP is invalid. Please check your configuration."},
    {IDS_IP_UNDETERMINED, "Could not automatically determine your IP",
     "Could not automatically determine your IP."},
    {IDS_TRY_AGAIN_LATER, "Could not update. Please try again later.",
     "Could not update. Please try again later."},
    {IDS_HOST_RETRIEVED, "Retreived new host from the server",
     "Retreived new host from the server."},
    {IDS_LOGGED_OUT, "Logged out", "Logged out."},
    {IDS_LOGIN_REQUIRED, "Operation requires login", "Operation requires login"},
    {IDS_INVALID_SYNTAX, "Invalid command syntax", "Invalid command syntax"},
};

using Table = std::unordered_map<unsigned, std::string>;

// Fills the map in a fixed order with emplace, which leaves an existing key alone, so on a
// duplicate id the earlier group wins: shared texts first, then status texts, then desktop texts.
// The service map gets only the first two groups. For example, IDS_IDLE (57345) lands in the
// desktop map alone, so looking it up in the service table finds nothing.
Table BuildTable(StringTableKind kind) {
    Table table;
    for (const auto& entry : kSharedStrings)
        table.emplace(entry.id, entry.text);
    // One id gets exactly one of the two texts per table, chosen by the kind being built.
    for (const auto& entry : kStatusTexts)
        table.emplace(entry.id, kind == StringTableKind::Desktop ? entry.desktop : entry.service);
    // The service table never receives these, so it holds no menu prompts, start-up messages or
    // dialog texts.
    if (kind == StringTableKind::Desktop)
        for (const auto& entry : kDesktopStrings)
            table.emplace(entry.id, entry.text);
    return table;
}

// Function-local statics are initialised once, on first use, even when threads race to it. The
// first call of either kind builds both maps, because control passes both declarations; later
// calls only choose one. The returned reference stays valid until the program exits, so callers
// may keep it.
const Table& TableOf(StringTableKind kind) {
    static const Table desktop = BuildTable(StringTableKind::Desktop);
    static const Table service = BuildTable(StringTableKind::Service);
    return kind == StringTableKind::Desktop ? desktop : service;
}

// Starts as Desktop. The service's main switches it to Service before it starts the dispatcher. It
// is atomic, so one thread may read it while another sets it.
std::atomic<StringTableKind> g_selected{StringTableKind::Desktop};

} // namespace

// Changes only which table later one-argument lookups read; texts fetched earlier keep their old
// wording, and both maps are built either way.
void SelectStringTable(StringTableKind kind) {
    g_selected = kind;
}
// The kind stored last, or Desktop if SelectStringTable was never called.
StringTableKind SelectedStringTable() {
    return g_selected;
}

// Returns a copy of the stored text. An id the chosen table lacks, such as IDS_IDLE under Service,
// gives an empty string rather than an error.
std::string LoadResString(StringTableKind kind, unsigned id) {
    const Table& table = TableOf(kind);
    auto found = table.find(id);
    return found == table.end() ? std::string() : found->second;
}

// Reads the selected kind once per call, so a switch between two calls can change which table
// answers.
std::string LoadResString(unsigned id) {
    return LoadResString(g_selected, id);
}
