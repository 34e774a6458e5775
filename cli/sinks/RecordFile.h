// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "cli/options/CliOptions.h"

namespace cli {

// Where watch's records go: stdout, or the --output file, which is appended to and always
// ends with a whole record. A file is appended to only when it holds records of the same
// form (csv: the same header first); a record cut short at its end (the disk ran full, the
// machine went down) is cut away before the first new one, and a record that cannot be
// written whole is taken back, so the next run never appends to half a line.
class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    struct Opened {
        bool ok = false;
        std::string error;   // why not: the file holds something else, or cannot be opened
        bool usage = false;  // the error is the file given, not the disk
        std::string notice;  // what was mended before appending, for the user
    };
    // `path` empty: stdout. The csv header goes into a new or empty file (and to stdout).
    Opened Open(const std::string& path, OutputFormat format, const std::string& header);

    // The record in one write. false with *error saying why and where the file now stands;
    // false with *error empty when stdout is a pipe whose reader has gone (`| head`), which
    // ends watch quietly.
    bool Write(const std::string& record, std::string* error);

    // "FILE" or "stdout", for messages.
    const std::string& Name() const { return m_name; }

private:
    int m_fd = -1;
    bool m_own = false;      // a file opened here, closed here
    bool m_regular = false;  // a regular file, which can be cut back
    std::string m_name = "stdout";
};

}  // namespace cli
