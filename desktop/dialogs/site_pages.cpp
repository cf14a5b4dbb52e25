#include "desktop/dialogs/site_pages.h"

#include "resources/dialog_templates.h"

namespace {
// Every page of the service's site starts here.
QString ServiceSitePage(const char* path) {
    return QStringLiteral("http://%1%2").arg(QString::fromUtf8(kServiceWebDomain), path);
}
} // namespace

QString SignUpPage() {
    return ServiceSitePage("/newaccount/");
}

QString ManagePage() {
    return ServiceSitePage("/manage/");
}
