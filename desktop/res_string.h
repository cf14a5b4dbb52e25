// A string of the string table as Qt text.
#pragma once

#include "resources/string_table.h"

#include <QString>

inline QString ResString(unsigned id) {
    return QString::fromStdString(LoadResString(id));
}
