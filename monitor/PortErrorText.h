// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "core/PortErrorText.h"

// The window's words for port errors: the texts of res/Texts.h in the language of the user
// interface. The window shows PortErrorText(error, TrPortWords).
std::string TrPortWords(PortWords word, int sysErrno);
