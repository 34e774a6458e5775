// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/NamedFile.h"

#include <sys/stat.h>

#include <cstring>

namespace cli {

std::string FileTypeWords(unsigned mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return S_ISREG(mode) ? "a regular file" : "not a regular file";
}

std::string SizeWords(std::size_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) {
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    }
    if (bytes >= 1024 && bytes % 1024 == 0) {
        return std::to_string(bytes / 1024) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

std::optional<SmallFile> ReadNamedFile(const std::string& path, std::size_t limit,
                                       const std::string& what, std::string* error) {
    SmallFile file = ReadSmallFile(path, limit);
    const std::string named = (what.empty() ? "" : what + " ") + path;
    switch (file.outcome) {
        case SmallFile::Outcome::Read:
            return file;
        case SmallFile::Outcome::Failed:
            *error = "cannot read " + named + ": " + std::strerror(file.error);
            break;
        case SmallFile::Outcome::NotRegular:
            *error = named + " is " + FileTypeWords(file.mode) + ", not a regular file";
            break;
        case SmallFile::Outcome::TooLarge:
            *error = named + " is larger than " + SizeWords(limit) + " and is not read";
            break;
    }
    return std::nullopt;
}

}  // namespace cli
