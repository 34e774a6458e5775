// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/WholeFile.h"

namespace cli {

// A file named on the command line read whole: the job, the configuration, the MQTT login.
// `what` names it in the message before its path ("the job"; "" for the path alone); a
// FIFO, a device or a folder is refused without waiting, and so is a file larger than
// `limit`.
std::optional<SmallFile> ReadNamedFile(const std::string& path, std::size_t limit,
                                       const std::string& what, std::string* error);

// "a FIFO", "a character device", "a folder", ... of a file's st_mode.
std::string FileTypeWords(unsigned mode);

// "64 KiB", "1 MiB".
std::string SizeWords(std::size_t bytes);

}  // namespace cli
