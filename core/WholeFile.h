// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// Files written whole or not at all (a report, a job, the report's remembered fields): the
// bytes go to a new file made beside `path` with mkstemp (a name nobody chose before it, never
// opened through a symlink), which is synced and renamed over `path`, and the folder is synced
// so that the rename survives a power cut. A reader sees the old file or the whole new one; a
// failure leaves the old file as it was and no temporary behind. A symlink at `path` is
// replaced, never followed. The new file may be read by others as the umask allows.
// Returns 0, or the errno of the step that failed.
int ReplaceFile(const std::string& path, const std::string& bytes);

// A small file the user names (a job, a configuration, a login) read whole. It is opened
// without waiting (a FIFO would hold the open until a writer came) and read only when it is a
// regular file of at most `limit` bytes.
struct SmallFile {
    enum class Outcome {
        Read,        // `text` holds the file
        Failed,      // `error` says why it cannot be opened or read
        NotRegular,  // a FIFO, a device, a folder, a socket
        TooLarge,    // more than the limit
    };
    Outcome outcome = Outcome::Failed;
    int error = 0;
    unsigned mode = 0;  // st_mode of the open file, also when it is refused
    std::string text;
};
SmallFile ReadSmallFile(const std::string& path, std::size_t limit);
