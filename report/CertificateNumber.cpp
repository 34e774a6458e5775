// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/CertificateNumber.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/WholeFile.h"
#include "format/Json.h"
#include "format/JsonReader.h"
#include "format/Time.h"
#include "report/ReportFile.h"

namespace report {

namespace {

int MakeFolders(const std::string& folder) {
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string step = folder.substr(0, at);
        if (mkdir(step.c_str(), 0755) != 0 && errno != EEXIST) {
            return errno;
        }
        if (at == std::string::npos) {
            return 0;
        }
    }
}

// The last number taken on `day`, 0 for none; a file that does not read as one starts the
// day again.
int LastOf(const std::string& path, const std::string& day) {
    std::ifstream in(path);
    if (!in) {
        return 0;
    }
    std::stringstream text;
    text << in.rdbuf();
    const format::JsonRead read = format::ReadJson(text.str());
    if (!read.value) {
        return 0;
    }
    const format::JsonValue* kept = read.value->Find("day");
    const format::JsonValue* last = read.value->Find("last");
    if (kept == nullptr || kept->text != day || last == nullptr || !last->Integer() ||
        *last->Integer() < 0 || *last->Integer() > 1'000'000'000) {
        return 0;
    }
    return static_cast<int>(*last->Integer());
}

}  // namespace

std::string CertificateSequencePath(const std::string& journalPath) {
    const std::size_t slash = journalPath.rfind('/');
    return slash == std::string::npos ? std::string()
                                      : journalPath.substr(0, slash) + "/certificates.json";
}

std::string DayText(std::int64_t ms, int offsetSeconds) {
    const std::string iso = format::IsoTime(ms, offsetSeconds);
    return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
}

std::string CertificateNumber(const std::string& site, const std::string& day, int sequence) {
    std::string part;
    bool gap = false;
    for (const char c : site) {
        if (c == ' ' || c == '\t' || c == '/' || c == '\\' || c == '\n' || c == '\r') {
            gap = true;
            continue;
        }
        if (gap && !part.empty()) {
            part += '-';
        }
        gap = false;
        part += c;
    }
    char tail[32];
    std::snprintf(tail, sizeof tail, "%s-%03d", day.c_str(), sequence);
    return part.empty() ? std::string(tail) : part + "-" + tail;
}

TakenNumbers TakeCertificateNumbers(const std::string& path, const std::string& site,
                                    const std::string& day, int count) {
    TakenNumbers taken;
    const std::size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos) {
        taken.error = ENOENT;
        return taken;
    }
    if (const int error = MakeFolders(path.substr(0, slash)); error != 0) {
        taken.error = error;
        return taken;
    }
    // The sequence file itself is replaced whole, so the lock is held on one that stays.
    const std::string lockPath = path + ".lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (lock < 0) {
        taken.error = errno;
        return taken;
    }
    while (flock(lock, LOCK_EX) != 0) {
        if (errno != EINTR) {
            taken.error = errno;
            close(lock);
            return taken;
        }
    }
    const int first = LastOf(path, day) + 1;
    const int last = first + count - 1;
    taken.error = ReplaceFile(path, "{\"day\": " + format::JsonString(day) +
                                        ", \"last\": " + std::to_string(last) + "}\n");
    close(lock);
    if (taken.error == 0) {
        for (int n = first; n <= last; ++n) {
            taken.numbers.push_back(CertificateNumber(site, day, n));
        }
    }
    return taken;
}

}  // namespace report
