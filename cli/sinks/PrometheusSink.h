// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "cli/sinks/MetricsBoard.h"
#include "cli/sinks/MetricsServer.h"
#include "cli/sinks/WatchSink.h"

namespace cli {

// watch --listen: every poll on /metrics. A poll only updates the board under the lock; a
// scrape copies the board under it and writes the text outside, so the poll loop never waits
// for a scrape to be written or sent.
class PrometheusSink : public WatchSink {
public:
    // Listening at `at`; nullptr with *error when it cannot.
    static std::unique_ptr<PrometheusSink> Start(const ListenAddress& at, std::string* error);

    void Polled(const WatchEvent& event) override;
    void Finished() override;

    // The page a scrape gets now.
    std::string Scrape() const;

private:
    PrometheusSink() = default;

    mutable std::mutex m_lock;
    MetricsBoard m_board;
    MetricsServer m_server;
};

}  // namespace cli
