#include "desktop/web_pages.h"

#include "resources/dialog_templates.h"

namespace {
// Reserved example domains: the service's is the one its dialogs name.
const QString kServiceSite = QStringLiteral("https://www.") + QLatin1String(kServiceWebDomain);
const QString kMakerSite = QStringLiteral("https://www.olvanse.test");
} // namespace

QString ServicePage(const char* path) {
    return kServiceSite + QLatin1String(path);
}

QString MakerPage(const char* path) {
    return kMakerSite + QLatin1String(path);
}
