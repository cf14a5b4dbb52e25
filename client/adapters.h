// The computer's network adapters with their IPv4 addresses, and whether
// they changed since the last look.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CAdapterAddress {
    std::string description; // the interface name
    std::string address;     // dotted IPv4, "0.0.0.0" when it has none
    bool operator==(const CAdapterAddress&) const = default;
};

using CAdapterList = std::vector<CAdapterAddress>;

// Appends the current adapters in system order. Does not empty the list.
void GetAdapterList(CAdapterList& list);

// Compares the current adapters with the remembered list; when they differ,
// remembers the current ones and returns true.
bool AddressesChanged();

// The process-wide remembered list (the desktop client fills it at start).
CAdapterList& RememberedAdapters();

// Tests replace the system's adapter table with their own; an empty function
// restores the system's.
using AdapterSource = std::function<CAdapterList()>;
void SetAdapterSource(AdapterSource source);
