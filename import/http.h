#pragma once

#include "import/linereader.h"

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace tessaly::importer {

// Percent-encodes `text` for a URL query component: everything but A-Z a-z 0-9 - . _ ~.
std::string percentEncode(std::string_view text);

// Throws EndpointError unless `url` is https, or plain http to a loopback host (127.0.0.0/8, ::1,
// localhost). Nothing is sent.
void checkEndpointAllowed(const std::string &url);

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
    // delivered. Throws TransportError for a refused endpoint or a transfer that fails; an
    // exception thrown by `sink` stops the transfer and is rethrown.
    void getLines(const std::string &url, const LineSink &sink);

    // A transfer running (or started later) when `stop` is requested ends within a fraction of a
    // second with TransportError.
    void setStopToken(std::stop_token stop);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tessaly::importer
