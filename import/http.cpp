// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "http.h"

#include "curllibrary.h"
#include "errors.h"

#include <cerrno>
#include <cstdio>
#include <deque>
#include <utility>

namespace tessaly::importer {

namespace {

using Clock = std::chrono::steady_clock;

std::string durationText(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0)
        return std::to_string(duration.count() / 1000) + " s";
    return std::to_string(duration.count()) + " ms";
}

TransportError::Cause causeOf(CURLcode code, long osErrno)
{
    using Cause = TransportError::Cause;
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION: // also CURLE_SSL_CACERT
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return Cause::CertificateNotTrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return Cause::SecureConnectionFailed;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Cause::NameNotFound;
    case CURLE_COULDNT_CONNECT:
        return osErrno == ECONNREFUSED ? Cause::ConnectionRefused : Cause::CouldNotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return Cause::TimedOut;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return Cause::BrokeOff;
    default:
        return Cause::Other;
    }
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

struct HttpClient::Impl {
    CURL *curl = nullptr;
    CURLM *multi = nullptr;
    std::stop_token stop;
    TransferLimits limits;
    LineReader reader;
    const LineSink *sink = nullptr;
    std::exception_ptr sinkError;
    const std::string *url = nullptr;
    bool statusChecked = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // What the service has sent, on a clock that stands still while the sink works on the lines:
    // only the service's own pauses count against the limits.
    std::size_t received = 0;
    Clock::duration sinkTime{};
    Clock::time_point lastReceived;
    // (time, bytes received by then), spaced at least a twentieth of the slow window apart; the
    // first one is at or before the start of the window that ends now.
    std::deque<std::pair<Clock::time_point, std::size_t>> samples;

    Clock::time_point serviceNow() const { return Clock::now() - sinkTime; }

    void startTransfer()
    {
        received = 0;
        sinkTime = {};
        lastReceived = serviceNow();
        samples.assign(1, {lastReceived, 0});
    }

    void countReceived(std::size_t bytes)
    {
        received += bytes;
        lastReceived = serviceNow();
    }

    // The reason to give the transfer up, or empty while it is within the limits.
    std::string pastLimits()
    {
        const Clock::time_point now = serviceNow();
        if (now - lastReceived >= limits.silence)
            return received == 0 ? "no answer came for " + durationText(limits.silence)
                                 : "no data came for " + durationText(limits.silence);
        if (now - samples.back().first >= limits.slowWindow / 20)
            samples.emplace_back(now, received);
        const Clock::time_point windowStart = now - limits.slowWindow;
        while (samples.size() > 1 && samples[1].first <= windowStart)
            samples.pop_front();
        if (samples.front().first <= windowStart && received - samples.front().second < limits.slowBytes)
            return "less than " + std::to_string(limits.slowBytes) + " bytes came in " +
                   durationText(limits.slowWindow);
        return {};
    }

    static size_t header(char *, size_t size, size_t count, void *user)
    {
        static_cast<Impl *>(user)->countReceived(size * count);
        return size * count;
    }

    static size_t write(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Impl *>(user);
        const size_t bytes = size * count;
        self->countReceived(bytes);
        const Clock::time_point begin = Clock::now();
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
        self->sinkTime += Clock::now() - begin;
        return bytes;
    }

    void checkStatus() const
    {
        long status = 0;
        CurlLibrary::get().easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299)
            throw HttpStatusError(status, *url);
    }
};

HttpClient::HttpClient() : m_impl(std::make_unique<Impl>()) {}

HttpClient::~HttpClient()
{
    if (m_impl->curl)
        CurlLibrary::get().easyCleanup(m_impl->curl);
    if (m_impl->multi)
        CurlLibrary::get().multiCleanup(m_impl->multi);
}

void HttpClient::setStopToken(std::stop_token stop)
{
    m_impl->stop = std::move(stop);
}

void HttpClient::setLimits(const TransferLimits &limits)
{
    m_impl->limits = limits;
}

void HttpClient::getLines(const std::string &url, const LineSink &sink)
{
    using Cause = TransportError::Cause;
    checkEndpointAllowed(url);
    Impl &d = *m_impl;
    const CurlLibrary &lib = CurlLibrary::get();
    if (!d.curl) {
        d.curl = lib.easyInit();
        d.multi = lib.multiInit();
        if (!d.curl || !d.multi)
            throw TransportError("Cannot start an HTTP transfer for " + url);
    }
    CURL *curl = d.curl;
    lib.easyReset(curl);
    d.reader = LineReader();
    d.sink = &sink;
    d.sinkError = nullptr;
    d.url = &url;
    d.statusChecked = false;
    d.errorBuffer[0] = '\0';

    lib.easySetopt(curl, CURLOPT_URL, url.c_str());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A redirect is an answer like any other non-2xx one: an error, never followed.
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // No overall limit (a full page may take a while); a server that never answers, or stops
    // sending, is given up by the limits checked below.
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A page runs to megabytes: reading it in larger pieces than curl's default 16 KiB takes fewer
    // calls into the system and fewer waits for the next piece.
    lib.easySetopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    lib.easySetopt(curl, CURLOPT_HEADERFUNCTION, &Impl::header);
    lib.easySetopt(curl, CURLOPT_HEADERDATA, &d);
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, &Impl::write);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &d);
    lib.easySetopt(curl, CURLOPT_ERRORBUFFER, d.errorBuffer);

    // Driven through a multi handle that is polled briefly, so that a stop, or a service gone
    // silent or slow, is noticed within a fraction of a second even while nothing arrives.
    CURLcode rc = CURLE_OK;
    bool stopped = false;
    std::string givenUp;
    d.startTransfer();
    lib.multiAddHandle(d.multi, curl);
    for (int running = 1; running;) {
        if (d.stop.stop_requested()) {
            stopped = true;
            break;
        }
        CURLMcode mc = lib.multiPerform(d.multi, &running);
        if (mc == CURLM_OK && running) {
            givenUp = d.pastLimits();
            if (!givenUp.empty())
                break;
            mc = lib.multiPoll(d.multi, nullptr, 0, 50, nullptr);
        }
        if (mc != CURLM_OK) {
            rc = CURLE_RECV_ERROR;
            std::snprintf(d.errorBuffer, CURL_ERROR_SIZE, "%s", lib.multiStrerror(mc));
            break;
        }
    }
    int queued = 0;
    while (CURLMsg *message = lib.multiInfoRead(d.multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            rc = message->data.result;
    }
    lib.multiRemoveHandle(d.multi, curl);
    d.sink = nullptr;
    if (stopped)
        throw TransportError("The request for " + url + " was stopped", Cause::Stopped);
    if (d.sinkError)
        std::rethrow_exception(d.sinkError);
    if (!givenUp.empty())
        throw TransportError("The request for " + url + " failed: " + givenUp,
                             d.received == 0 ? Cause::TimedOut : Cause::StoppedSending);
    if (rc != CURLE_OK) {
        long osErrno = 0;
        lib.easyGetinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
        std::string message = d.errorBuffer[0] ? d.errorBuffer : lib.easyStrerror(rc);
        throw TransportError("The request for " + url + " failed: " + message, causeOf(rc, osErrno));
    }
    // An empty body reaches no write callback, so its status is checked here.
    if (!d.statusChecked)
        d.checkStatus();
    d.reader.finish(sink);
}

} // namespace tessaly::importer
