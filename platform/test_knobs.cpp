/*
 * Reads a test knob through getenv, but only in builds that define TESSARY_TEST_KNOBS.
 */
#include "platform/test_knobs.h"

#include <cstdlib>

namespace platform {

bool TestKnobsEnabled() {
#ifdef TESSARY_TEST_KNOBS
    return true;
#else
    return false;
#endif
}

std::optional<std::string> TestKnob(const char* name) {
    if (!TestKnobsEnabled())
        return std::nullopt;
    const char* value = std::getenv(name);
    // An empty value counts as unset.
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

} // namespace platform
