// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "import/endpoint.h"
#include "import/linereader.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace tessaly::importer {

// Percent-encodes `text` for a URL query component: everything but A-Z a-z 0-9 - . _ ~.
std::string percentEncode(std::string_view text);

// When a transfer that is still running is given up as "stopped sending".
struct TransferLimits {
    // No byte at all (header or body) for this long.
    std::chrono::milliseconds silence{30000};
    // Fewer than `slowBytes` bytes in any stretch of this length.
    std::chrono::milliseconds slowWindow{60000};
    std::size_t slowBytes = 1024;
};

// An HTTP client that performs GET requests (libcurl, certificate verification on) and hands the
// body to a LineReader as it arrives. One client serves one thread at a time; it keeps its
// connection open between requests.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // GETs `url` and delivers its body line by line. Only a 2xx answer is read; any other status
    // (redirects included, which are not followed) throws HttpStatusError before a line is
    // delivered. Throws TransportError for a refused endpoint or a transfer that fails, with the
    // cause named (TransportError::cause()); a transfer that goes silent or slow past the limits
    // fails with Cause::StoppedSending (Cause::TimedOut while no byte has come). An exception
    // thrown by `sink` stops the transfer and is rethrown. Time the sink spends on the lines is not
    // counted against the service.
    void getLines(const std::string &url, const LineSink &sink);

    // A transfer running (or started later) when `stop` is requested ends within a fraction of a
    // second with TransportError (Cause::Stopped).
    void setStopToken(std::stop_token stop);
    void setLimits(const TransferLimits &limits);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tessaly::importer
