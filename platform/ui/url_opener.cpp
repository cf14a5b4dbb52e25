/*
 * OpenUrl hands a target to a replaceable process-wide opener, or by default to QDesktopServices.
 */
#include "platform/ui/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
UrlOpener& CurrentOpener() {
    static UrlOpener opener;
    return opener;
}
} // namespace

UrlOpener SetUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(CurrentOpener());
    CurrentOpener() = std::move(opener);
    return previous;
}

bool OpenUrl(const QString& target) {
    if (CurrentOpener())
        return CurrentOpener()(target);
    // Text like "example.org/x" becomes an http URL; an invalid result is never passed on.
    QUrl url = QUrl::fromUserInput(target);
    return url.isValid() && QDesktopServices::openUrl(url);
}
