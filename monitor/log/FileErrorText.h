// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "res/TextLookup.h"

// The cause of a file error (an errno value) in plain words.
std::string FileErrorText(int error, TextLookup lookup = SourceText);
