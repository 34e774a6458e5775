// SPDX-License-Identifier: GPL-3.0-or-later
// What to advise a user the system refused a device: from its mode and ownership and the
// user's groups, in the session and in the group database.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "link/PortAccess.h"

namespace {

// Runs AdvisePermission over a table of devices and users and checks which of three advices comes
// back. A device is given as owner, group and mode, a user as user id, session groups and database
// groups. Joining a group is advised only where the mode lets that group read and write and
// neither list has the user in it. Logging in again is for a group that the database lists but the
// session lacks.
constexpr unsigned kDialout = 20;
constexpr unsigned kUucp = 14;
constexpr unsigned kDisk = 6;
constexpr unsigned kTty = 5;
constexpr unsigned kUser = 1000;

TEST(PortAccess, AdviceFitsTheModeAndTheGroups) {
    // Some rows look alike but differ in one decisive point. With mode 0060 the user owns the
    // device, and the system applies the owner's empty rights without looking at the group, so
    // joining wouldn't help. Modes 0640 and 0620 give the group only one of the two rights needed.
    // Group disk has both rights under 0660, yet joining it isn't advised.
    const struct {
        const char* name;
        DeviceOwnership device;
        // The name is passed beside the numeric id in the device, so a row must keep the two in
        // step.
        const char* group;
        UserGroups user;
        PermissionAdvice advice;
    } rows[] = {
        {"not in dialout",
         {0, kDialout, S_IFCHR | 0660},
         "dialout",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::JoinGroup},
        {"not in uucp",
         {0, kUucp, S_IFCHR | 0660},
         "uucp",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::JoinGroup},
        {"added, session older",
         {0, kDialout, S_IFCHR | 0660},
         "dialout",
         {kUser, {kUser, 27}, {kUser, 27, kDialout}},
         PermissionAdvice::LogInAgain},
        {"mode 000",
         {0, 0, S_IFCHR | 0000},
         "root",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::AskAdministrator},
        {"0600 root:root",
         {0, 0, S_IFCHR | 0600},
         "root",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::AskAdministrator},
        {"dialout given nothing",
         {0, kDialout, S_IFCHR | 0600},
         "dialout",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::AskAdministrator},
        {"dialout given nothing, listed member",
         {0, kDialout, S_IFCHR | 0600},
         "dialout",
         {kUser, {kUser}, {kUser, kDialout}},
         PermissionAdvice::AskAdministrator},
        {"dialout may only read",
         {0, kDialout, S_IFCHR | 0640},
         "dialout",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::AskAdministrator},
        {"root's group",
         {0, 0, S_IFCHR | 0660},
         "root",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::AskAdministrator},
        {"not a serial group",
         {0, kDisk, S_IFCHR | 0660},
         "disk",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::AskAdministrator},
        {"a terminal of another user",
         {1001, kTty, S_IFCHR | 0620},
         "tty",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::AskAdministrator},
        {"owner without rights",
         {kUser, kDialout, S_IFCHR | 0060},
         "dialout",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::AskAdministrator},
        {"in dialout already",
         {0, kDialout, S_IFCHR | 0660},
         "dialout",
         {kUser, {kUser, kDialout}, {kUser, kDialout}},
         PermissionAdvice::AskAdministrator},
        {"everyone may, still refused",
         {0, kDialout, S_IFCHR | 0666},
         "dialout",
         {kUser, {kUser}, {kUser}},
         PermissionAdvice::AskAdministrator},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AdvisePermission(row.device, row.group, row.user), row.advice) << row.name;
    }
}

}  // namespace
