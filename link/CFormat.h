// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// printf into a std::string under the C locale, whatever the process locale is
// (Qt sets the user's locale at start-up; a German one would print "1,00").
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
