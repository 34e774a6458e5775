// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "link/PortError.h"

// The message the user reads for a port error: the port, the cause in plain words and what
// to do. The one place where an error kind becomes Chinese text.
std::string PortErrorText(const PortError& error);
