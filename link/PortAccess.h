// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "link/PortError.h"

// A device node's owner, group and mode, as stat gives them.
struct DeviceOwnership {
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0;
};

// Who is asking: the effective user, the groups this process runs with, and the groups the
// group database lists the user in (which a session started before a change does not have).
struct UserGroups {
    unsigned uid = 0;
    std::vector<unsigned> session;
    std::vector<unsigned> member;
};

// What would let the user open a device the system refused. groupName is the device group's.
PermissionAdvice AdvisePermission(const DeviceOwnership& device, const std::string& groupName,
                                  const UserGroups& user);

// The device's ownership, named, with the advice for this process's user; nullopt when the
// device cannot be examined.
std::optional<PortAccess> ExaminePortAccess(const std::string& device);
