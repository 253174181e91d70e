#include "http.h"

#include "errors.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace tessaly::importer {

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool isLoopbackHost(std::string host)
{
    host = lowercase(std::move(host));
    if (host == "localhost")
        return true;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

UrlParts parseUrl(const std::string &url)
{
    CURLU *handle = curl_url();
    if (!handle)
        throw EndpointError("Cannot parse the URL " + url, url);
    UrlParts parts;
    char *scheme = nullptr;
    char *host = nullptr;
    const bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                    curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                    curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    if (ok) {
        parts.scheme = lowercase(scheme);
        parts.host = host;
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(handle);
    if (!ok)
        throw EndpointError("The case data endpoint URL " + url + " is not a valid URL", url);
    return parts;
}

} // namespace

std::string percentEncode(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // ASCII ranges, not std::isalnum: in a single-byte locale that also takes letters >= 0x80.
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

void checkEndpointAllowed(const std::string &url)
{
    const UrlParts parts = parseUrl(url);
    if (parts.scheme == "https")
        return;
    if (parts.scheme == "http" && isLoopbackHost(parts.host))
        return;
    if (parts.scheme == "http")
        throw EndpointError("Refusing to fetch " + url +
                                ": plain http is only allowed for a loopback host; use an https endpoint",
                            url);
    throw EndpointError("Refusing to fetch " + url + ": the scheme \"" + parts.scheme +
                            "\" is not supported; use an https endpoint",
                        url);
}

struct HttpClient::Impl {
    CURL *curl = nullptr;
    CURLM *multi = nullptr;
    std::stop_token stop;
    LineReader reader;
    const LineSink *sink = nullptr;
    std::exception_ptr sinkError;
    const std::string *url = nullptr;
    bool statusChecked = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static size_t write(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Impl *>(user);
        const size_t bytes = size * count;
        try {
            if (!self->statusChecked) {
                self->checkStatus();
                self->statusChecked = true;
            }
            self->reader.feed(data, bytes, *self->sink);
        } catch (...) {
            self->sinkError = std::current_exception();
            return CURL_WRITEFUNC_ERROR;
        }
        return bytes;
    }

    void checkStatus() const
    {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299)
            throw HttpStatusError(status, *url);
    }
};

HttpClient::HttpClient() : m_impl(std::make_unique<Impl>())
{
    initCurlOnce();
}

HttpClient::~HttpClient()
{
    if (m_impl->curl)
        curl_easy_cleanup(m_impl->curl);
    if (m_impl->multi)
        curl_multi_cleanup(m_impl->multi);
}

void HttpClient::setStopToken(std::stop_token stop)
{
    m_impl->stop = std::move(stop);
}

void HttpClient::getLines(const std::string &url, const LineSink &sink)
{
    checkEndpointAllowed(url);
    Impl &d = *m_impl;
    if (!d.curl) {
        d.curl = curl_easy_init();
        d.multi = curl_multi_init();
        if (!d.curl || !d.multi)
            throw TransportError("Cannot start an HTTP transfer for " + url);
    }
    CURL *curl = d.curl;
    curl_easy_reset(curl);
    d.reader = LineReader();
    d.sink = &sink;
    d.sinkError = nullptr;
    d.url = &url;
    d.statusChecked = false;
    d.errorBuffer[0] = '\0';

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A redirect is an answer like any other non-2xx one: an error, never followed.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // No overall limit (a full page may take a while), but a server that never answers or stops
    // sending does not keep the update, and the Update button, waiting for ever.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
    // A page runs to megabytes: reading it in larger pieces than curl's default 16 KiB takes fewer
    // calls into the system and fewer waits for the next piece.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &d);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, d.errorBuffer);

    // Driven through a multi handle that is polled briefly, so that a stop is noticed within a
    // fraction of a second even while the server sends nothing.
    CURLcode rc = CURLE_OK;
    bool stopped = false;
    curl_multi_add_handle(d.multi, curl);
    for (int running = 1; running;) {
        if (d.stop.stop_requested()) {
            stopped = true;
            break;
        }
        CURLMcode mc = curl_multi_perform(d.multi, &running);
        if (mc == CURLM_OK && running)
            mc = curl_multi_poll(d.multi, nullptr, 0, 50, nullptr);
        if (mc != CURLM_OK) {
            rc = CURLE_RECV_ERROR;
            std::snprintf(d.errorBuffer, CURL_ERROR_SIZE, "%s", curl_multi_strerror(mc));
            break;
        }
    }
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(d.multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            rc = message->data.result;
    }
    curl_multi_remove_handle(d.multi, curl);
    d.sink = nullptr;
    if (stopped)
        throw TransportError("The request for " + url + " was stopped");
    if (d.sinkError)
        std::rethrow_exception(d.sinkError);
    if (rc != CURLE_OK) {
        std::string message = d.errorBuffer[0] ? d.errorBuffer : curl_easy_strerror(rc);
        throw TransportError("The request for " + url + " failed: " + message);
    }
    // An empty body reaches no write callback, so its status is checked here.
    if (!d.statusChecked)
        d.checkStatus();
    d.reader.finish(sink);
}

} // namespace tessaly::importer
