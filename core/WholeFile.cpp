// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

int WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// The rename is an entry of the folder: only the folder's sync puts it on the disk.
int SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int error = ::fsync(fd) == 0 ? 0 : errno;
    // Some file systems cannot sync a folder; the file itself is on the disk by then.
    if (error == EINVAL || error == EROFS) {
        error = 0;
    }
    ::close(fd);
    return error;
}

}  // namespace

int ReplaceFile(const std::string& path, const std::string& bytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return EISDIR;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = FolderOf(path);
    std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                       "." + (slash == std::string::npos ? path : path.substr(slash + 1)) +
                       ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    // mkstemp opens with O_CREAT | O_EXCL: a name taken by anything, a symlink too, is passed by.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    temp = name.data();
    int error = WriteAll(fd, bytes);
    // mkstemp makes the file for its owner alone; these files are for others to read too.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (error == 0 && ::fchmod(fd, 0666 & ~mask) != 0) {
        error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    return SyncFolder(folder);
}

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
    SmallFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file.error = errno;
        ::close(fd);
        return file;
    }
    file.mode = static_cast<unsigned>(st.st_mode);
    if (!S_ISREG(st.st_mode)) {
        file.outcome = SmallFile::Outcome::NotRegular;
        ::close(fd);
        return file;
    }
    // The size may change under us: what is read counts, not what fstat said.
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            file.error = errno;
            ::close(fd);
            return file;
        }
        if (n == 0) {
            break;
        }
        file.text.append(buffer, static_cast<std::size_t>(n));
        if (file.text.size() > limit) {
            file.outcome = SmallFile::Outcome::TooLarge;
            file.text.clear();
            ::close(fd);
            return file;
        }
    }
    ::close(fd);
    file.outcome = SmallFile::Outcome::Read;
    return file;
}
