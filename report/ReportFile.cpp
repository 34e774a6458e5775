// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/WholeFile.h"
#include "report/ReportHtml.h"
#include "report/ReportPdf.h"

namespace report {

namespace {

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool EndsWith(const std::string& text, const char* tail) {
    const std::size_t n = std::strlen(tail);
    if (text.size() < n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[text.size() - n + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != tail[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<FileKind> FileKindOfPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name that is nothing but the extension names no file.
    if (EndsWith(name, ".pdf") && name.size() > 4) {
        return FileKind::Pdf;
    }
    if (EndsWith(name, ".html") && name.size() > 5) {
        return FileKind::Html;
    }
    return std::nullopt;
}

int CheckWritable(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return EISDIR;
    }
    const std::string folder = Folder(path);
    if (stat(folder.c_str(), &st) != 0) {
        return errno;
    }
    if (!S_ISDIR(st.st_mode)) {
        return ENOTDIR;
    }
    return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

int WriteReport(const Document& document, const std::string& path, FileKind kind) {
    return ReplaceFile(path, kind == FileKind::Pdf ? ReportPdf(document) : ReportHtml(document));
}

}  // namespace report
