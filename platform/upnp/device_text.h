// Text from a device, made fit to show: the XML entities undone, and every
// run of control characters (which could break a list line or hide text)
// replaced by one space.
#pragma once

#include <string>
#include <string_view>

std::string CleanDeviceText(std::string_view raw);
