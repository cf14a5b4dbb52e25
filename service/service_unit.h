// The systemd unit the desktop client installs the service with.
#pragma once

#include <string>

// The unit's file name: the service name and ".service".
constexpr const char* kServiceUnitName = "Tessary.service";

// The service program beside the client program: the client's folder (its
// path cut before the last '/') and "/Tessarysvc".
std::string ServiceProgramBeside(const std::string& clientProgramPath);

// The unit template (resources/Tessary.service.in) as built in.
const std::string& ServiceUnitTemplate();

// The template with its program placeholder replaced by the path, quoted and
// escaped so that systemd reads it back as exactly that one path. "" when the
// path cannot be given to systemd: not absolute, or holding a control
// character.
std::string FillServiceUnit(const std::string& unitTemplate, const std::string& programPath);

// FillServiceUnit on the built-in template.
std::string ServiceUnitText(const std::string& programPath);
