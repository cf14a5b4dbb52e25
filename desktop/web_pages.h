// Addresses of the web pages the client opens: one base address per site,
// every page built from it.
#pragma once

#include <QString>

// The service's web site ("/" is its home page).
QString ServicePage(const char* path);
// The maker's web site.
QString MakerPage(const char* path);

// Pages of the service's site the client links to.
inline constexpr const char kHomePath[] = "/";
inline constexpr const char kHelpContentsPath[] = "/help/tessary.php";
inline constexpr const char kFaqPath[] = "/help/faq.php";
inline constexpr const char kSignUpPath[] = "/newaccount/";
inline constexpr const char kManagePath[] = "/manage/";
