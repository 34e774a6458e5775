// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sinks/MetricsServer.h"

#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <cerrno>
#include <cstring>
#include <thread>

namespace cli {

namespace {

constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

// httplib's own bind also sets SO_REUSEPORT, which lets a second process share the port
// unseen; SO_REUSEADDR alone lets a restarted watch take its port back at once.
void ReuseAddressOnly(socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Why binding `at` fails, found by binding it once: httplib says only that it failed.
std::string WhyNoBind(const ListenAddress& at) {
    const std::string where = "cannot listen on " + ListenAddressText(at) + ": ";
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(at.port);
    if (const int gai = getaddrinfo(at.host.c_str(), port.c_str(), &hints, &found); gai != 0) {
        return where + "no such host or address (" + gai_strerror(gai) + ")";
    }
    int error = 0;
    const int sock = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (sock < 0) {
        error = errno;
    } else {
        ReuseAddressOnly(sock);
        if (bind(sock, found->ai_addr, found->ai_addrlen) != 0) {
            error = errno;
        }
        close(sock);
    }
    freeaddrinfo(found);
    switch (error) {
        case 0:
            return {};
        case EADDRINUSE:
            return where + "the port is in use (another program, or another watch, serves it)";
        case EADDRNOTAVAIL:
            return where + at.host + " is not an address of this computer";
        case EACCES:
            return where + "a port below 1024 needs privileges; take one above";
        default:
            return where + std::strerror(error);
    }
}

}  // namespace

struct MetricsServer::Impl {
    httplib::Server server;
    std::thread thread;
};

MetricsServer::MetricsServer() : m(std::make_unique<Impl>()) {}

MetricsServer::~MetricsServer() {
    Stop();
}

std::string MetricsServer::Start(const ListenAddress& at, Render render) {
    if (std::string why = WhyNoBind(at); !why.empty()) {
        return why;
    }
    httplib::Server& server = m->server;
    server.set_socket_options(ReuseAddressOnly);
    // A scrape is one small page: two workers are plenty, and an idle keep-alive connection
    // must not hold up the end of watch for long.
    server.new_task_queue = [] { return new httplib::ThreadPool(2); };
    server.set_keep_alive_timeout(1);
    // The head and the body go out in two writes; Nagle would hold the body back until the
    // scraper's delayed ACK, some 40 ms.
    server.set_tcp_nodelay(true);
    server.Get("/metrics", [render](const httplib::Request&, httplib::Response& res) {
        res.set_content(render(), kContentType);
    });
    const auto refuse = [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        res.set_content("only GET /metrics\n", "text/plain; charset=utf-8");
    };
    server.Post("/metrics", refuse);
    server.Put("/metrics", refuse);
    server.Patch("/metrics", refuse);
    server.Delete("/metrics", refuse);
    server.Options("/metrics", refuse);
    if (!server.bind_to_port(at.host, at.port)) {
        return "cannot listen on " + ListenAddressText(at) + ": " + std::strerror(errno);
    }
    // The workers start from this thread and inherit its mask.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGPIPE);
    m->thread = std::thread([&server, stops] {
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);
        server.listen_after_bind();
    });
    return {};
}

void MetricsServer::Stop() {
    if (m->thread.joinable()) {
        m->server.stop();
        m->thread.join();
    }
}

std::string ListenAddressText(const ListenAddress& at) {
    const bool v6 = at.host.find(':') != std::string::npos;
    return (v6 ? "[" + at.host + "]" : at.host) + ":" + std::to_string(at.port);
}

}  // namespace cli
