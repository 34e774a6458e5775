// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "report/ReportDocument.h"

namespace report {

enum class FileKind { Pdf, Html };

// The kind a file name asks for by its extension, in any case: ".pdf" or ".html"; nullopt for
// anything else.
std::optional<FileKind> FileKindOfPath(const std::string& path);

// 0 when a file can be made at `path` (its folder exists and may be written), else the errno
// that says why not: checked before the meter is read, so a bad name costs no wait.
int CheckWritable(const std::string& path);

// The document rendered as `kind` and put at `path` whole or not at all (core/WholeFile.h):
// 0, or the errno of the step that failed. A PDF needs a
// QGuiApplication (report/ReportPdf.h).
int WriteReport(const Document& document, const std::string& path, FileKind kind);

}  // namespace report
