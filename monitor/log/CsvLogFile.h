// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

// The log file on disk. Rows are appended, each in one write and then synced to the device,
// so that a crash or a power cut loses at most the row being written. Errors are errno values.
class CsvLogFile {
public:
    // Flushes a file's data to the device: 0, or -1 with errno set (fdatasync's contract).
    using SyncFunction = std::function<int(int fd)>;

    explicit CsvLogFile(SyncFunction sync = DataSync);
    ~CsvLogFile();
    CsvLogFile(const CsvLogFile&) = delete;
    CsvLogFile& operator=(const CsvLogFile&) = delete;

    // Opens the file for appending, creating it; the header goes only into a new or empty
    // file. A file whose first line is another header is never appended to: the rows go to
    // the first of NAME-2.csv, NAME-3.csv, ... beside it that is new, empty or has this
    // header (Diverted() then tells). Returns 0 or the error.
    int Open(const std::string& path, const std::string& header);
    // Returns 0 or the error; the file stays open either way.
    int Append(const std::string& row);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    // The file the rows go to.
    const std::string& Path() const { return m_path; }
    // Whether the last Open went to another file than the one asked for.
    bool Diverted() const { return m_diverted; }

    static int DataSync(int fd);

private:
    // 0 with m_fd open on `path` when its rows can follow `header`; -1 when its header is
    // another; else the error.
    int OpenIfHeaderFits(const std::string& path, const std::string& header);
    int WriteSynced(const std::string& text);

    SyncFunction m_sync;
    int m_fd = -1;
    std::string m_path;
    bool m_diverted = false;
};
