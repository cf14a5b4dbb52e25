// Settings only the tests may change: environment variables that shorten a
// wait or point a program at a stand-in. They are read only in builds made
// with TESSARY_TEST_KNOBS (every build but the package's), so whoever sets
// the environment of an installed program, root's above all, cannot use them.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Whether this build reads test knobs at all.
bool TestKnobsEnabled();

// The knob's value when this build reads knobs and the variable is set and
// not empty; otherwise nothing.
std::optional<std::string> TestKnob(const char* name);

} // namespace platform
