// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tools/sampleservice/world.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace tessaly::sampleservice {

// Ways the service can misbehave, on one page or on every page.
struct Fault {
    enum class Kind {
        ErrorPage, // an HTML error page with status 500
        CutOff,    // the body stops in the middle of a line and the connection closes
        Slow,      // the body arrives in small pieces with pauses between them
        ShortRow,  // one row has only three fields
        CrLf,      // lines end with CR LF
        Status,    // the answer `status` with an empty body
        Redirect,  // 301 with an empty body and a Location naming the same request
        NotCsv,    // status 200 with an HTML page instead of the CSV
        Trickle,   // the header line, then the rest of the page a byte at a time, trickleBytesPerSecond
        Stall,     // the header line, then nothing, with the connection kept open
        BadDate,   // the first data row of the page has the date `value`
        BadCount,  // the last count of the page's middle row is `value`
    };
    Kind kind;
    int page = 0;   // 0: every page
    int status = 0; // for Status
    // For BadDate and BadCount: the text written into the row as it stands.
    std::string value = {};

    // Parses "error-page", "cut-off", "slow", "short-row", "crlf", "status-NNN" (NNN from 100 to
    // 599), "redirect", "not-csv", "trickle", "stall", "bad-date=VALUE" or "bad-count=VALUE" (VALUE
    // may be empty), optionally followed by "@page".
    static std::optional<Fault> parse(const std::string &text);
};

struct ServiceOptions {
    WorldOptions world;
    std::size_t pageSize = 6000; // data lines per page
    std::vector<Fault> faults;
    std::chrono::milliseconds slowPause{20}; // pause between pieces of a slow body
    std::size_t trickleBytesPerSecond = 2;   // how fast a trickling body comes
    // A certificate and its private key (PEM files): the service speaks https with them.
    std::string tlsCertificateFile;
    std::string tlsKeyFile;
};

// One request the service received: its raw target and its decoded query parameters in order.
struct ReceivedRequest {
    std::string target;
    std::vector<std::pair<std::string, std::string>> params;
    std::string param(const std::string &name) const;
};

// A case-data web service on 127.0.0.1 serving a World over real HTTP: GET /v1/data with the
// query "format" (csv), "structure" (the JSON of the four columns), "filters" ("areaType=ltla",
// optionally ";date>" + date) and "page" (from 1). Each page is the header
// "date,areaName,areaCode,cases" and up to pageSize rows, newest date first; a page past the
// last is an empty body. Runs in a background thread from start() until stop() or destruction.
class SampleService {
public:
    explicit SampleService(ServiceOptions options = {});
    ~SampleService();
    SampleService(const SampleService &) = delete;
    SampleService &operator=(const SampleService &) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port). Throws std::runtime_error when it cannot.
    void start(int port = 0);
    // Ends every answer still being sent (a stalled or trickling one too) and stops listening.
    void stop();
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>", or https with a certificate.
    std::string endpoint() const;

    const World &world() const { return m_world; }
    std::size_t pageSize() const;
    void setPageSize(std::size_t lines);
    void setFaults(std::vector<Fault> faults);

    std::vector<ReceivedRequest> requests() const;
    void clearRequests();

    // The body of one page without faults; empty past the last page.
    std::string pageBody(const std::string &after, int page) const;

private:
    void serve();
    // Answers with `body` (or the header line alone when it is empty): its first line at once, then
    // one byte at a time at `bytesPerSecond`, or nothing more at all when that is 0, until the
    // client or the service goes away.
    void serveSlowly(httplib::Response &response, std::string body, std::size_t bytesPerSecond);

    World m_world;
    mutable std::mutex m_mutex;
    ServiceOptions m_options;
    std::vector<ReceivedRequest> m_requests;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
};

} // namespace tessaly::sampleservice
