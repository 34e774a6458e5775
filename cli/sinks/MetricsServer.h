// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cli/options/CliOptions.h"

namespace cli {

// An HTTP server of one page: GET (and HEAD) /metrics answered with what `render` returns,
// a refusal for every other method on it (405) and for every other path (404). It runs in
// threads of its own that never take the stop signals, so Ctrl-C still reaches watch.
class MetricsServer {
public:
    using Render = std::function<std::string()>;

    MetricsServer();
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // Listens at `at` and serves until Stop; what went wrong in one line when it cannot
    // listen (the port in use, an address not of this computer, ...), else empty.
    std::string Start(const ListenAddress& at, Render render);
    // Returns once the server's threads have ended.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// "127.0.0.1:9464", "[::1]:9464".
std::string ListenAddressText(const ListenAddress& at);

}  // namespace cli
