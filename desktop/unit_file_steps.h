// Installing and removing the service's unit: the steps that need root. The
// desktop client takes them itself when it runs as root; otherwise its helper
// program takes them, started through pkexec.
#pragma once

#include "desktop/systemd_access.h"

#include <optional>
#include <string_view>

enum class UnitChange { Install, Remove };

// The helper's verbs: "install" and "remove".
const char* VerbOf(UnitChange change);
std::optional<UnitChange> ChangeOfVerb(std::string_view verb);

// Writes the unit for the service program beside the running program (mode
// 0644, atomically), reloads systemd and enables the unit, so that it starts
// at boot. When reloading or enabling fails, the file is taken away again:
// the service is installed whole or not at all.
bool InstallServiceUnit(const CSystemdAccess& access);

// Disables the unit, deletes its file and reloads systemd, stopping at the
// first step that fails. False when there was no unit file.
bool RemoveServiceUnit(const CSystemdAccess& access);

// One of the two, when systemd runs the machine; false otherwise.
bool ChangeServiceUnit(const CSystemdAccess& access, UnitChange change);
