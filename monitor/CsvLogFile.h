// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The log file on disk. Rows are appended, each in one write and then synced to the device,
// so that a crash or a power cut loses at most the row being written. Errors are errno values.
class CsvLogFile {
public:
    CsvLogFile() = default;
    ~CsvLogFile();
    CsvLogFile(const CsvLogFile&) = delete;
    CsvLogFile& operator=(const CsvLogFile&) = delete;

    // Opens the file for appending, creating it; the header goes only into a new or empty
    // file. Returns 0 or the error.
    int Open(const std::string& path, const std::string& header);
    // Returns 0 or the error; the file stays open either way.
    int Append(const std::string& row);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

private:
    int WriteSynced(const std::string& text);

    int m_fd = -1;
    std::string m_path;
};
