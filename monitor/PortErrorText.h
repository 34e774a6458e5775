// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "link/PortError.h"

// The message the user reads for a port error: the port, the cause in plain words and what
// to do, in the language of the user interface. The one place where an error kind becomes
// text.
std::string PortErrorText(const PortError& error);
