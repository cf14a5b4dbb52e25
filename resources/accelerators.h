// Accelerator tables of the desktop client, as plain data.
#pragma once

#include "resources/resource_ids.h"

#include <vector>

// Letters are their upper-case characters; other keys follow.
enum class AccelKey : unsigned {
    C = 'C',
    V = 'V',
    X = 'X',
    Z = 'Z',
    Insert = 0x100,
    Delete,
    Backspace,
    F6,
};

enum AccelModifier : unsigned {
    ACCEL_NONE = 0,
    ACCEL_SHIFT = 1,
    ACCEL_CTRL = 2,
    ACCEL_ALT = 4,
};

struct Accelerator {
    AccelKey key;
    unsigned modifiers; // AccelModifier bits
    unsigned command;   // CommandId
};

struct AcceleratorTable {
    int id;
    std::vector<Accelerator> entries;
};

// The accelerator table with this resource id (IDR_MAINFRAME), or nullptr.
const AcceleratorTable* FindAccelerators(int id);
