// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cli {

namespace {

// How every jsonl record of watch begins.
constexpr std::string_view kJsonStart = "{\"time\": ";

// Up to `size` bytes from `offset`; fewer at the end of the file.
std::string ReadAt(int fd, off_t offset, std::size_t size) {
    std::string text(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n =
            pread(fd, text.data() + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

// The length of the file up to and with its last line break; 0 when it has none.
off_t WholeRecordsEnd(int fd, off_t size) {
    constexpr off_t kChunk = 65536;
    for (off_t end = size; end > 0;) {
        const off_t start = std::max<off_t>(0, end - kChunk);
        const std::string chunk = ReadAt(fd, start, static_cast<std::size_t>(end - start));
        const std::size_t at = chunk.rfind('\n');
        if (at != std::string::npos) {
            return start + static_cast<off_t>(at) + 1;
        }
        end = start;
    }
    return 0;
}

// Whether a file that begins with `start` holds records that new ones may follow: the same
// header for csv, a record for jsonl; a file shorter than that must be the beginning of it.
bool SameForm(const std::string& start, OutputFormat format, const std::string& header) {
    const std::string_view expected =
        format == OutputFormat::Csv ? std::string_view(header) : kJsonStart;
    return start.size() >= expected.size() ? start.compare(0, expected.size(), expected) == 0
                                           : expected.substr(0, start.size()) == start;
}

}  // namespace

RecordFile::~RecordFile() {
    if (m_own && m_fd >= 0) {
        close(m_fd);
    }
}

RecordFile::Opened RecordFile::Open(const std::string& path, OutputFormat format,
                                    const std::string& header) {
    Opened opened;
    if (path.empty()) {
        m_fd = STDOUT_FILENO;
        opened.ok = header.empty() || Write(header, &opened.error);
        return opened;
    }
    m_name = path;
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        // A device such as /dev/full may refuse reading; it is written to all the same.
        m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    if (m_fd < 0) {
        opened.usage = true;  // as ever: a file that cannot be opened is the one given
        opened.error = "cannot write " + path + ": " + std::strerror(errno);
        return opened;
    }
    m_own = true;
    struct stat st {};
    if (fstat(m_fd, &st) != 0) {
        opened.error = "cannot write " + path + ": " + std::strerror(errno);
        return opened;
    }
    m_regular = S_ISREG(st.st_mode);
    off_t size = m_regular ? st.st_size : 0;
    if (size > 0) {
        const std::size_t looked = format == OutputFormat::Csv ? header.size() : kJsonStart.size();
        if (!SameForm(ReadAt(m_fd, 0, looked), format, header)) {
            opened.usage = true;
            opened.error = path +
                           (format == OutputFormat::Csv
                                ? " begins with other columns than watch writes; records would not "
                                  "line up under them"
                                : " does not hold watch's jsonl records") +
                           "; give another --output (the file is left as it is)";
            return opened;
        }
        const off_t whole = WholeRecordsEnd(m_fd, size);
        if (whole < size) {
            if (ftruncate(m_fd, whole) != 0) {
                opened.error = path + " ends in a record cut short, and it cannot be cut back: " +
                               std::strerror(errno);
                return opened;
            }
            opened.notice = path + " ended in a record cut short (" + std::to_string(size - whole) +
                            " bytes after the last whole one); cut back to the last whole record";
            size = whole;
        }
    }
    opened.ok = size > 0 || header.empty() || Write(header, &opened.error);
    return opened;
}

bool RecordFile::Write(const std::string& record, std::string* error) {
    // One write: a process killed meanwhile leaves the record whole or absent. Only a full
    // disk (or a file size limit) writes less; what got through is taken back.
    struct stat before {};
    const bool sized = m_regular && fstat(m_fd, &before) == 0;
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = write(m_fd, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        const int cause = n < 0 ? errno : EIO;
        if (!m_own && cause == EPIPE) {
            error->clear();
            return false;
        }
        std::string where;
        if (sized && (done == 0 || ftruncate(m_fd, before.st_size) == 0)) {
            where = "; " + m_name + " ends with its last whole record (" +
                    std::to_string(before.st_size) + " bytes)";
        } else if (done > 0) {
            where = "; " + m_name + " may end in a record cut short (" + std::to_string(done) +
                    " of its " + std::to_string(record.size()) + " bytes)";
        }
        *error = "cannot write " + m_name + ": " + std::strerror(cause) + where;
        return false;
    }
    return true;
}

}  // namespace cli
