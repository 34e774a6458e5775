// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// What metermonitor's main() does: the command line, the application object, the language,
// the port dialog and the main window, until the window closes. `started` is called once
// the application object exists, before the first window (a test arms its driver there).
// Returns the exit status.
int RunMetermonitor(int argc, char** argv, const std::function<void()>& started = {});
