// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "link/PortError.h"

// The other processes holding a device open, found as fuser finds them: through the
// descriptors listed under procRoot (/proc, or a fixture laid out like it), each compared by
// device number. Processes whose descriptors this user may not read are passed over; so is
// selfPid, and so is a process that also holds the master side of the same pseudo-terminal,
// which is the far end of the line (a simulator, a bridge), not a rival for it.
// Sorted by pid; empty when the device cannot be examined.
std::vector<PortHolder> FindPortHolders(const std::string& device, const std::string& procRoot,
                                        int selfPid);

// The same on this system's /proc, passing over this process.
std::vector<PortHolder> FindPortHolders(const std::string& device);
