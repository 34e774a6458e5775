// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/PrometheusSink.h"

#include <vector>

namespace cli {

std::unique_ptr<PrometheusSink> PrometheusSink::Start(const ListenAddress& at, std::string* error) {
    std::unique_ptr<PrometheusSink> sink(new PrometheusSink);
    PrometheusSink* self = sink.get();
    *error = sink->m_server.Start(at, [self] { return self->Scrape(); });
    if (!error->empty()) {
        return nullptr;
    }
    return sink;
}

void PrometheusSink::Polled(const WatchEvent& event) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_board.Record(event);
}

void PrometheusSink::Finished() {
    m_server.Stop();
}

std::string PrometheusSink::Scrape() const {
    std::vector<MeterMetrics> meters;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        meters = m_board.Meters();
    }
    return ExpositionText(meters);
}

}  // namespace cli
