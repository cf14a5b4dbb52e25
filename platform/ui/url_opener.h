// Opening a web page (or another document) in the user's browser.
#pragma once

#include <QString>
#include <functional>

// Receives what to open; true when it was handed on.
using UrlOpener = std::function<bool(const QString& target)>;

// Replaces the opener (an empty function restores QDesktopServices) and
// returns the previous one, so tests can intercept and put it back.
UrlOpener SetUrlOpener(UrlOpener opener);

// Opens the target: a URL, or text that reads as one ("example.org/x").
bool OpenUrl(const QString& target);
