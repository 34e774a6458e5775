// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortAccess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// The groups distributions give serial devices; joining one of them is the usual remedy.
// Any other group (root's, tty, disk) is no group to tell a user to join.
bool IsSerialGroup(const std::string& name) {
    return name == "dialout" || name == "uucp" || name == "plugdev";
}

bool Contains(const std::vector<unsigned>& groups, unsigned group) {
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

std::string UserName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(uid, &entry, buf, sizeof buf, &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    group entry{};
    group* found = nullptr;
    char buf[8192];
    if (::getgrgid_r(gid, &entry, buf, sizeof buf, &found) == 0 && found != nullptr) {
        return found->gr_name;
    }
    return std::to_string(gid);
}

UserGroups ThisUser() {
    UserGroups user;
    user.uid = ::geteuid();
    user.session.push_back(::getegid());
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, groups.data());
        groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        user.session.insert(user.session.end(), groups.begin(), groups.end());
    }
    passwd entry{};
    passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(user.uid, &entry, buf, sizeof buf, &found) == 0 && found != nullptr) {
        int n = 64;
        std::vector<gid_t> groups(static_cast<std::size_t>(n));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &n) < 0 && n > 0) {
            groups.resize(static_cast<std::size_t>(n));
            ::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &n);
        }
        groups.resize(static_cast<std::size_t>(std::max(n, 0)));
        user.member.assign(groups.begin(), groups.end());
    }
    return user;
}

}  // namespace

PermissionAdvice AdvisePermission(const DeviceOwnership& device, const std::string& groupName,
                                  const UserGroups& user) {
    constexpr unsigned kGroupReadWrite = S_IRGRP | S_IWGRP;
    constexpr unsigned kOtherReadWrite = S_IROTH | S_IWOTH;
    // For its owner only the owner's bits count; when everyone may use it, something other than
    // the mode refuses; root's group is no group to join.
    if ((device.mode & kGroupReadWrite) != kGroupReadWrite || device.group == 0 ||
        user.uid == device.owner || (device.mode & kOtherReadWrite) == kOtherReadWrite) {
        return PermissionAdvice::AskAdministrator;
    }
    if (Contains(user.session, device.group)) {
        return PermissionAdvice::AskAdministrator;  // already in it, and still refused
    }
    if (Contains(user.member, device.group)) {
        return PermissionAdvice::LogInAgain;
    }
    return IsSerialGroup(groupName) ? PermissionAdvice::JoinGroup
                                    : PermissionAdvice::AskAdministrator;
}

std::optional<PortAccess> ExaminePortAccess(const std::string& device) {
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0) {
        return std::nullopt;
    }
    PortAccess access;
    access.mode = st.st_mode;
    access.owner = UserName(st.st_uid);
    access.group = GroupName(st.st_gid);
    access.advice = AdvisePermission({st.st_uid, st.st_gid, st.st_mode}, access.group, ThisUser());
    return access;
}
