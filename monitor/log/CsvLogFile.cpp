// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/log/CsvLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

const std::string kLineBreak = "\n";

// Enough for a folder of days of restarts; beyond, something else is wrong.
constexpr int kLastNumber = 9999;

constexpr int kOtherHeader = -1;

// "dir/log.csv" with number 2 is "dir/log-2.csv"; a name without an extension gets "-2" at
// its end.
std::string NumberedPath(const std::string& path, int number) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const bool extension =
        dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    const std::size_t at = extension ? dot : path.size();
    return path.substr(0, at) + "-" + std::to_string(number) + path.substr(at);
}

}  // namespace

CsvLogFile::CsvLogFile(SyncFunction sync) : m_sync(std::move(sync)) {}

CsvLogFile::~CsvLogFile() {
    Close();
}

int CsvLogFile::DataSync(int fd) {
    return ::fdatasync(fd);
}

int CsvLogFile::Open(const std::string& path, const std::string& header) {
    Close();
    m_diverted = false;
    int result = OpenIfHeaderFits(path, header);
    for (int number = 2; result == kOtherHeader && number <= kLastNumber; ++number) {
        m_diverted = true;
        result = OpenIfHeaderFits(NumberedPath(path, number), header);
    }
    return result == kOtherHeader ? EEXIST : result;
}

int CsvLogFile::OpenIfHeaderFits(const std::string& path, const std::string& header) {
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    if (info.st_size > 0) {
        std::string first(header.size(), '\0');
        const ssize_t n = ::pread(fd, first.data(), first.size(), 0);
        if (n != static_cast<ssize_t>(first.size()) || first != header) {
            ::close(fd);
            return kOtherHeader;
        }
    }
    m_fd = fd;
    m_path = path;
    // A new file gets the header; one whose last row was cut off (the disk ran full) gets
    // that row ended, so the next row starts a line of its own.
    char last = '\n';
    const bool cutOff =
        info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n';
    const std::string& start = info.st_size == 0 ? header : kLineBreak;
    if (info.st_size == 0 || cutOff) {
        if (const int error = WriteSynced(start); error != 0) {
            Close();
            return error;
        }
    }
    return 0;
}

int CsvLogFile::Append(const std::string& row) {
    return m_fd < 0 ? EBADF : WriteSynced(row);
}

void CsvLogFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int CsvLogFile::WriteSynced(const std::string& text) {
    // The row goes in one write: a process killed meanwhile leaves it whole or absent. Only a
    // full disk writes less; what got through is taken back, so no half row stays behind.
    struct stat before {};
    const bool sized = ::fstat(m_fd, &before) == 0;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        const int error = n < 0 ? errno : EIO;
        if (done > 0 && sized) {
            (void)::ftruncate(m_fd, before.st_size);
        }
        return error;
    }
    return m_sync(m_fd) == 0 ? 0 : errno;
}
