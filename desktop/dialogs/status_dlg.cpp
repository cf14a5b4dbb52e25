/*
 * Trims a log to what a text box can lay out and shows it read-only. ViewableStatusLog keeps the
 * tail of an oversized log and cuts long lines; the dialog runs it only when data flows into the
 * control.
 */
#include "desktop/dialogs/status_dlg.h"

#include "text/text.h"
#include "platform/ui/data_exchange.h"

namespace {
constexpr std::string_view::size_type kMaxShownBytes = 1 << 20;
constexpr std::string_view::size_type kMaxShownLineBytes = 4000;
} // namespace

std::string ViewableStatusLog(std::string_view log) {
    std::string shown;
    if (log.size() > kMaxShownBytes) {
        shown.append(kCutMark).append("\r\n");
        // Keeps the last 1 MiB: a 3 MiB log keeps everything from byte 2 MiB on. Then it drops the
        // partial first line. When no newline is found, or the only one is the final byte, the
        // remainder is one line, and leading UTF-8 continuation bytes (10xxxxxx) are skipped.
        log.remove_prefix(log.size() - kMaxShownBytes);
        const auto lineEnd = log.find('\n');
        if (lineEnd != std::string_view::npos && lineEnd + 1 < log.size())
            log.remove_prefix(lineEnd + 1);
        else // no line starts here: the rest of the last one, from a whole character
            while (!log.empty() && (static_cast<unsigned char>(log.front()) & 0xC0) == 0x80)
                log.remove_prefix(1);
    }
    shown.reserve(shown.size() + log.size());
    ForEachTextLine(log, [&](std::string_view line) {
        const auto kept = Utf8PrefixLength(line, kMaxShownLineBytes);
        shown.append(line.substr(0, kept));
        if (kept < line.size())
            shown.append(" ").append(kCutMark);
        shown.append("\r\n");
    });
    return shown;
}

CStatusDlg::CStatusDlg(QWidget* parent) : CDialog(IDD_STATUS_LOG, parent) {}

void CStatusDlg::DoDataExchange(CDataExchange& dx) {
    // The box is read-only: the text goes in, and nothing comes back.
    if (dx.SaveAndValidate())
        return;
    std::string shown = ViewableStatusLog(m_logText);
    DDX_Text(dx, IDC_LOG, shown);
}
