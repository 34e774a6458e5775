// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/ReadingFields.h"
#include "format/Hex.h"
#include "format/Json.h"
#include "format/Time.h"

namespace {

std::string Settings(const std::optional<meter::SettingsBlock>& settings) {
    return settings ? SettingsJson(*settings) : std::string("null");
}

std::string Value(const JournalValue& value) {
    if (value.text.empty()) {
        return "null";
    }
    return value.number ? value.text : format::JsonString(value.text);
}

// The fields of a write's request, each after ", ": time to frame.
std::string Request(const std::string& program, const JournalWrite& w) {
    const std::string sequence = w.steps > 0 ? "{\"step\": " + std::to_string(w.step) +
                                                   ", \"steps\": " + std::to_string(w.steps) + "}"
                                             : std::string("null");
    return ", \"time\": " + format::JsonString(format::LocalIsoTime(w.time)) +
           ", \"program\": " + format::JsonString(program) +
           ", \"port\": " + format::JsonString(w.port) +
           ", \"line\": " + format::JsonString(w.line) +
           ", \"address\": " + std::to_string(w.address) +
           ", \"kind\": " + format::JsonString(w.kind) + ", \"value\": " + Value(w.value) +
           ", \"sequence\": " + sequence +
           ", \"frame\": " + format::JsonString(format::HexBytes(w.frame));
}

// Ids tell apart the lines of every program that ever appends: the journal's start in
// milliseconds (base 36), the process and a count.
std::string IdPrefix() {
    using namespace std::chrono;
    auto ms = static_cast<unsigned long long>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[ms % 36]);
        ms /= 36;
    } while (ms > 0);
    return digits + "-" + std::to_string(getpid());
}

// Writes all of `text` at the end of the file.
int WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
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

}  // namespace

Journal::Journal(std::string path, std::string program, SyncFunction sync)
    : m_path(std::move(path)),
      m_program(std::move(program)),
      m_sync(std::move(sync)),
      m_idPrefix(IdPrefix()) {}

int Journal::DataSync(int fd) {
    return ::fdatasync(fd);
}

std::string Journal::NextId() {
    return m_idPrefix + "-" + std::to_string(++m_count);
}

Journal::Appended Journal::Append(const JournalWrite& write) {
    std::string id = NextId();
    const std::string line = JournalWriteLine(id, m_program, write);
    return Put(std::move(id), line);
}

Journal::Appended Journal::AppendIntent(const JournalWrite& write) {
    std::string id = NextId();
    const std::string line = JournalIntentLine(id, m_program, write);
    return Put(std::move(id), line);
}

Journal::Appended Journal::AppendFollowUp(const std::string& id, const JournalFollowUp& followUp) {
    std::string own = NextId();
    const std::string line = JournalFollowUpLine(own, id, m_program, followUp);
    return Put(std::move(own), line);
}

Journal::Appended Journal::Put(std::string id, const std::string& line) {
    Appended appended;
    appended.id = std::move(id);
    int error = m_path.empty() ? ENOENT : 0;
    if (error == 0) {
        const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
        std::error_code made;
        if (!folder.empty()) {
            std::filesystem::create_directories(folder, made);
        }
        error = made.value();
    }
    int fd = -1;
    if (error == 0) {
        fd = ::open(m_path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        error = fd < 0 ? errno : 0;
    }
    if (error == 0) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            error = errno;
        } else if (S_ISDIR(info.st_mode)) {
            error = EISDIR;
        }
        // A line cut short (the disk ran full) is ended, so this one starts a line of its own.
        char last = '\n';
        if (error == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 &&
            last != '\n') {
            error = WriteAll(fd, "\n" + line);
        } else if (error == 0) {
            error = WriteAll(fd, line);
        }
        if (error == 0 && m_sync(fd) != 0) {
            error = errno != 0 ? errno : EIO;
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    appended.error = error;
    appended.tell = error != 0 && !m_failing;
    m_failing = error != 0;
    return appended;
}

std::string JournalWriteLine(const std::string& id, const std::string& program,
                             const JournalWrite& w) {
    return "{\"type\": \"write\", \"id\": " + format::JsonString(id) + ", \"intent\": " +
           (w.intent.empty() ? std::string("null") : format::JsonString(w.intent)) +
           Request(program, w) + ", \"confirmed\": " + (w.confirmed ? "true" : "false") +
           ", \"reason\": " + format::JsonString(w.reason) + ", \"exception_code\": " +
           (w.exceptionCode != 0 ? std::to_string(w.exceptionCode) : std::string("null")) +
           ", \"before\": " + Settings(w.before) + ", \"after\": " + Settings(w.after) + "}\n";
}

std::string JournalIntentLine(const std::string& id, const std::string& program,
                              const JournalWrite& w) {
    return "{\"type\": \"intent\", \"id\": " + format::JsonString(id) + Request(program, w) +
           ", \"before\": " + Settings(w.before) + "}\n";
}

std::string JournalFollowUpLine(const std::string& id, const std::string& follows,
                                const std::string& program, const JournalFollowUp& f) {
    return "{\"type\": \"follow_up\", \"id\": " + format::JsonString(id) +
           ", \"follows\": " + format::JsonString(follows) +
           ", \"time\": " + format::JsonString(format::LocalIsoTime(f.time)) +
           ", \"program\": " + format::JsonString(program) +
           ", \"confirmed_by_poll\": " + (f.after ? "true" : "false") +
           ", \"after\": " + Settings(f.after) + "}\n";
}

std::string JournalPath(const char* xdgDataHome, const char* home) {
    constexpr const char* kTail = "/metermonitor/journal.jsonl";
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        return std::string(xdgDataHome) + kTail;
    }
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share" + kTail;
    }
    return {};
}

std::string JournalPathOfEnvironment() {
    return JournalPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}
