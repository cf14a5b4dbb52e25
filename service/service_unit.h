// The systemd unit the desktop client installs the service with.
#pragma once

#include "service/service_name.h"

#include <string>

// The service program beside the client program: the client's folder (its
// path cut before the last '/') and "/Tessarysvc".
std::string ServiceProgramBeside(const std::string& clientProgramPath);

// The unit template (resources/Tessary.service.in) as built in.
const std::string& ServiceUnitTemplate();

// Why systemd could not run the program at this path from ExecStart, or ""
// when it can: a path that is not absolute, holds a control character, is
// not UTF-8, or holds '"', '\'', '\\' or '$'. Blanks and '%' are fine.
std::string ExecPathProblem(const std::string& programPath);

// The template with its program placeholder replaced by the path, quoted and
// escaped so that systemd reads it back as exactly that one path. "" when
// ExecPathProblem finds one: then no unit may name the program.
std::string FillServiceUnit(const std::string& unitTemplate, const std::string& programPath);

// The unit's "ExecStart=" line for the program, as FillServiceUnit writes it;
// "" when ExecPathProblem finds one.
std::string ExecStartLine(const std::string& programPath);

// FillServiceUnit on the built-in template.
std::string ServiceUnitText(const std::string& programPath);
