// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "link/NetworkPort.h"
#include "link/PortError.h"
#include "res/TextLookup.h"

// What went wrong with a port and what to do, naming the port: the one place where a port
// error kind becomes text. A message is made of a table's rows (words/PortWords.cpp): the
// message of the kind with the port, its detail (the line settings refused, the cause, the
// processes holding the port, the device's mode and ownership) and the advice that fits.

// The window's message, in the language of `lookup`; the system's own wording is English, so
// a cause the system names is given by its number.
std::string PortErrorText(const PortError& error, TextLookup lookup = SourceText);
// meterctl's message, on one line: its own English, naming its commands where the window
// names its menus, with the system's own words for a cause.
std::string PortErrorWords(const PortError& error);

// What is wrong with a network port name, in meterctl's English, naming the name and the
// form it takes; empty for a well-formed name.
std::string NetworkNameWords(NetworkNameProblem problem, const std::string& name);

// A device's type and permission bits as ls writes them ("crw-rw----").
std::string ModeText(unsigned mode);

// A device path on one line: line breaks, tabs and other control characters are written as
// escapes (\n, \r, \t, \x1B), so that a path typed with one reads as what it is.
std::string OneLinePath(const std::string& path);
