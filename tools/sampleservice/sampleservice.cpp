// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sampleservice.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

namespace tessaly::sampleservice {

namespace {

constexpr std::string_view kHeader = "date,areaName,areaCode,cases";
// Compared as text after percent-decoding, so the same JSON with a space added or its keys in
// another order is answered with 400.
constexpr std::string_view kStructure =
    R"({"date":"date","areaName":"areaName","areaCode":"areaCode","cases":"newCasesBySpecimenDateAgeDemographics"})";
// Rows built per call of the content provider: a page of 1000 rows takes 16 calls, 15 full ones
// and one of 40 rows.
constexpr std::size_t kRowsPerPiece = 64;

// Returns -1 for a character that is no hex digit; percentDecode() tests for this before it does
// any arithmetic.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Standard percent-decoding of a query component ("+" stands for a space).
std::string percentDecode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // "%2C" becomes 2 * 16 + 12 = 44, a comma. A "%" without two hex digits after it, as in
        // "100%", is kept as it stands.
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Splits first and decodes afterwards, so an encoded "&" or "=" stays inside its value. Only the
// first "=" separates, so "filters=areaType=ltla" gives the value "areaType=ltla". Empty items are
// dropped, an item without "=" gets an empty value, and repeated names are all kept in order.
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view target)
{
    std::vector<std::pair<std::string, std::string>> params;
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos)
        return params;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        const std::size_t eq = item.find('=');
        if (!item.empty())
            params.emplace_back(percentDecode(item.substr(0, eq)),
                                eq == std::string_view::npos ? std::string() : percentDecode(item.substr(eq + 1)));
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return params;
}

bool isDate(std::string_view text)
{
    try {
        // The round trip refuses a text that dayNumber() accepts but dateText() would write
        // differently, so only the canonical spelling passes.
        return World::dateText(World::dayNumber(text)) == text;
    } catch (const std::invalid_argument &) {
        return false;
    }
}

// Page 0 in a fault means every page; requests themselves count from 1.
bool appliesTo(const Fault &fault, Fault::Kind kind, int page)
{
    return fault.kind == kind && (fault.page == 0 || fault.page == page);
}

// Keeps the first three fields of a row.
std::string shortRow(const std::string &row)
{
    // Commas inside quotes do not count, so a quoted area name with a comma stays one field. The
    // cut falls before the third separator, which drops the cases column; a row with fewer
    // separators comes back whole.
    std::size_t commas = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i] == '"')
            quoted = !quoted;
        else if (row[i] == ',' && !quoted && ++commas == 3)
            return row.substr(0, i);
    }
    return row;
}

// The row with its first field (the date) replaced by `date`.
std::string withDate(const std::string &row, const std::string &date)
{
    return date + row.substr(row.find(','));
}

// The row with the count of its last element replaced by `count`.
std::string withLastCount(const std::string &row, const std::string &count)
{
    // Searching from the end finds the last element. The old count runs up to the next comma, so
    // "'cases': 12, " with an empty `count` becomes "'cases': , ".
    constexpr std::string_view key = "'cases': ";
    const std::size_t at = row.rfind(key);
    if (at == std::string::npos)
        return row;
    const std::size_t start = at + key.size();
    return row.substr(0, start) + count + row.substr(row.find(',', start));
}

// Sent by two faults: with status 500 for error-page and with status 200 for not-csv.
constexpr const char *kErrorPage = R"(<!DOCTYPE html>
<html lang="en">
<head><title>500 Internal Server Error</title></head>
<body>
<h1>Internal Server Error</h1>
<p>The server encountered an internal error and was unable to complete your request.</p>
</body>
</html>
)";

} // namespace

std::optional<Fault> Fault::parse(const std::string &text)
{
    // The last "@" starts the page number, so "cut-off@3" is cut-off on page 3, and
    // "bad-date=a@b@2" has the value "a@b" on page 2. Without "@" the whole text is the name and
    // the page stays 0.
    const std::size_t at = text.rfind('@');
    const std::string name = text.substr(0, at);
    Fault fault{Kind::ErrorPage, 0};
    if (name.starts_with("bad-date=") || name.starts_with("bad-count=")) {
        const std::size_t equals = name.find('=');
        fault.kind = name.starts_with("bad-date=") ? Kind::BadDate : Kind::BadCount;
        fault.value = name.substr(equals + 1);
    } else if (name == "error-page")
        fault.kind = Kind::ErrorPage;
    else if (name == "cut-off")
        fault.kind = Kind::CutOff;
    else if (name == "slow")
        fault.kind = Kind::Slow;
    else if (name == "short-row")
        fault.kind = Kind::ShortRow;
    else if (name == "crlf")
        fault.kind = Kind::CrLf;
    else if (name == "redirect")
        fault.kind = Kind::Redirect;
    else if (name == "not-csv")
        fault.kind = Kind::NotCsv;
    else if (name == "trickle")
        fault.kind = Kind::Trickle;
    else if (name == "stall")
        fault.kind = Kind::Stall;
    else if (name.starts_with("status-") && name.size() == 10 &&
             std::all_of(name.begin() + 7, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // The length of 10 is "status-" plus three digits, so stoi() can neither fail nor
        // overflow; the range check then refuses numbers such as 099 or 600.
        fault.kind = Kind::Status;
        fault.status = std::stoi(name.substr(7));
        if (fault.status < 100 || fault.status > 599)
            return std::nullopt;
    } else
        return std::nullopt;
    if (at != std::string::npos) {
        try {
            std::size_t used = 0;
            fault.page = std::stoi(text.substr(at + 1), &used);
            // stoi() stops at the first character that is no digit, so "slow@2x" uses one of two
            // characters and is refused. An explicit "@0" is refused too, because 0 is the
            // internal mark for every page.
            if (used != text.size() - at - 1 || fault.page < 1)
                return std::nullopt;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }
    return fault;
}

// Gives the first value if a name is repeated. A missing parameter and an empty one look the same
// to the caller.
std::string ReceivedRequest::param(const std::string &name) const
{
    for (const auto &[key, value] : params)
        if (key == name)
            return value;
    return {};
}

// Members are initialised in the order of their declaration, so m_world has to stay declared
// before m_options, which moves `options` away.
SampleService::SampleService(ServiceOptions options) : m_world(options.world), m_options(std::move(options)) {}

SampleService::~SampleService()
{
    // Destroying a std::thread that is still joinable would end the program, so the listening
    // thread is joined here at the latest.
    stop();
}

std::string SampleService::endpoint() const
{
    const bool tls = !m_options.tlsCertificateFile.empty();
    return (tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port);
}

std::size_t SampleService::pageSize() const
{
    std::lock_guard lock(m_mutex);
    return m_options.pageSize;
}

void SampleService::setPageSize(std::size_t lines)
{
    std::lock_guard lock(m_mutex);
    // At least one row a page: the handler's arithmetic on the page's last row needs a page that
    // is not empty.
    m_options.pageSize = std::max<std::size_t>(1, lines);
}

void SampleService::setFaults(std::vector<Fault> faults)
{
    std::lock_guard lock(m_mutex);
    // Affects requests whose handler takes its copy afterwards; an answer already under way keeps
    // the faults it began with.
    m_options.faults = std::move(faults);
}

std::vector<ReceivedRequest> SampleService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void SampleService::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// Builds a whole page in memory with no fault applied. With 2500 rows and a size of 1000, page 3
// holds rows 2000 to 2499 and page 4 is an empty string without even a header. pageSize() takes
// m_mutex, so the caller must not hold it.
std::string SampleService::pageBody(const std::string &after, int page) const
{
    const std::size_t size = pageSize();
    const std::size_t total = m_world.rowCount(after);
    const std::size_t first = std::size_t(page - 1) * size;
    if (page < 1 || first >= total)
        return {};
    std::string body(kHeader);
    body += '\n';
    for (std::size_t i = first; i < std::min(total, first + size); ++i) {
        body += m_world.row(i, after);
        body += '\n';
    }
    return body;
}

void SampleService::start(int port)
{
    if (m_server)
        throw std::runtime_error("The sample service is already running");
    // An earlier stop() left this set, and slow answers would break off at once after a restart.
    m_stopping = false;
    if (m_options.tlsCertificateFile.empty()) {
        m_server = std::make_unique<httplib::Server>();
    } else {
        auto server =
            std::make_unique<httplib::SSLServer>(m_options.tlsCertificateFile.c_str(), m_options.tlsKeyFile.c_str());
        // Checked while the server is still a local, so a bad certificate leaves m_server empty
        // and start() can be called again.
        if (!server->is_valid())
            throw std::runtime_error("The sample service cannot use the certificate " + m_options.tlsCertificateFile +
                                     " with the key " + m_options.tlsKeyFile);
        m_server = std::move(server);
    }
    m_server->set_keep_alive_max_count(1000);
    // The route is registered before the thread starts to listen, so no request can arrive without
    // a handler.
    serve();
    if (port == 0) {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port < 0) {
            // Without the reset, a later start() would report that the service is already running.
            m_server.reset();
            throw std::runtime_error("The sample service cannot listen on 127.0.0.1");
        }
    } else {
        if (!m_server->bind_to_port("127.0.0.1", port)) {
            m_server.reset();
            throw std::runtime_error("The sample service cannot listen on 127.0.0.1:" + std::to_string(port));
        }
        m_port = port;
    }
    // Binding was done above on the caller's thread, so a port in use is thrown to the caller. The
    // thread holds a plain pointer, which stays valid because stop() joins it before m_server is
    // reset.
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
}

void SampleService::stop()
{
    if (!m_server)
        return;
    // Set first, so that trickled and stalled answers give up; the join below would otherwise wait
    // for them. Calling stop() again does nothing, since m_server is then empty.
    m_stopping = true;
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

void SampleService::serve()
{
    m_server->Get("/v1/data", [this](const httplib::Request &request, httplib::Response &response) {
        ReceivedRequest received{request.target, parseQuery(request.target)};
        std::vector<Fault> faults;
        std::size_t pageSize;
        std::chrono::milliseconds pause;
        std::size_t trickleRate;
        {
            std::lock_guard lock(m_mutex);
            // Recorded before any check, so requests answered with 400 are listed too.
            m_requests.push_back(received);
            faults = m_options.faults;
            pageSize = m_options.pageSize;
            pause = m_options.slowPause;
            // At least 1, because serveSlowly() reads 0 as a stall.
            trickleRate = std::max<std::size_t>(1, m_options.trickleBytesPerSecond);
        }

        auto badRequest = [&](const std::string &why) {
            response.status = 400;
            response.set_content("Bad request: " + why + "\n", "text/plain");
        };
        if (received.param("format") != "csv")
            return badRequest("format must be csv");
        if (received.param("structure") != kStructure)
            return badRequest("unexpected structure " + received.param("structure"));
        const std::string filters = received.param("filters");
        std::string after;
        // The prefix is 19 characters long, so "areaType=ltla;date>2021-03-01" gives "2021-03-01".
        // A bad date fails this test and also the next one, and so ends as a bad request.
        if (filters.starts_with("areaType=ltla;date>") && isDate(filters.substr(19)))
            after = filters.substr(19);
        else if (filters != "areaType=ltla")
            return badRequest("unexpected filters " + filters);
        int page = 0;
        try {
            std::size_t used = 0;
            const std::string text = received.param("page");
            page = std::stoi(text, &used);
            if (used != text.size() || page < 1)
                throw std::invalid_argument(text);
        } catch (const std::exception &) {
            return badRequest("page must be a number from 1");
        }

        bool crlf = false, slow = false, cutOff = false, shortened = false, trickle = false, stall = false;
        std::optional<std::string> badDate, badCount;
        // The first fault in the list that gives a complete answer ends the request, even if
        // earlier ones set flags. The others add up, and of several bad dates or counts for one
        // page the last counts.
        for (const Fault &fault : faults) {
            if (appliesTo(fault, Fault::Kind::ErrorPage, page)) {
                response.status = 500;
                response.set_content(kErrorPage, "text/html; charset=utf-8");
                return;
            }
            if (appliesTo(fault, Fault::Kind::NotCsv, page)) {
                response.status = 200;
                response.set_content(kErrorPage, "text/html; charset=utf-8");
                return;
            }
            if (appliesTo(fault, Fault::Kind::Status, page)) {
                response.status = fault.status;
                return;
            }
            if (appliesTo(fault, Fault::Kind::Redirect, page)) {
                response.status = 301;
                response.set_header("Location", request.target);
                return;
            }
            crlf |= appliesTo(fault, Fault::Kind::CrLf, page);
            slow |= appliesTo(fault, Fault::Kind::Slow, page);
            cutOff |= appliesTo(fault, Fault::Kind::CutOff, page);
            shortened |= appliesTo(fault, Fault::Kind::ShortRow, page);
            trickle |= appliesTo(fault, Fault::Kind::Trickle, page);
            stall |= appliesTo(fault, Fault::Kind::Stall, page);
            if (appliesTo(fault, Fault::Kind::BadDate, page))
                badDate = fault.value;
            if (appliesTo(fault, Fault::Kind::BadCount, page))
                badCount = fault.value;
        }

        // A trickle or stall leaves the other collected faults unused, and a stall wins over a
        // trickle.
        if (trickle || stall)
            return serveSlowly(response, pageBody(after, page), stall ? 0 : trickleRate);

        const std::size_t total = m_world.rowCount(after);
        const std::size_t first = std::size_t(page - 1) * pageSize;
        // A page past the last one gets an empty 204, which tells the client that the data has
        // ended.
        if (first >= total) {
            response.status = 204;
            return;
        }
        const std::size_t end = std::min(total, first + pageSize);
        const std::string terminator = crlf ? "\r\n" : "\n";
        // Where a cut-off body stops: halfway through the middle row of the page. A bad count
        // goes into that row too.
        const std::size_t cutRow = first + (end - first) / 2;
        // The second row, or the only row of a page that has just one.
        const std::size_t shortIndex = std::min(first + 1, end - 1);

        struct Stream {
            std::size_t next;
            bool headerSent = false;
            std::size_t first = 0; // the page's first row
            std::optional<std::string> badDate = {}, badCount = {};
        };
        // The provider runs after this handler has returned, so its progress lives on the heap and
        // the rest is captured by value.
        auto stream = std::make_shared<Stream>(Stream{first, false, first, badDate, badCount});
        response.status = 200;
        response.set_chunked_content_provider("text/csv; charset=utf-8", [this, stream, after, end, terminator, cutRow,
                                                                          shortIndex, slow, cutOff, shortened,
                                                                          pause](std::size_t, httplib::DataSink &sink) {
            std::string piece;
            if (!stream->headerSent) {
                piece.append(kHeader).append(terminator);
                stream->headerSent = true;
            }
            const std::size_t rows = slow ? 4 : kRowsPerPiece;
            for (std::size_t n = 0; n < rows && stream->next < end; ++n, ++stream->next) {
                std::string row = m_world.row(stream->next, after);
                if (shortened && stream->next == shortIndex)
                    row = shortRow(row);
                if (stream->badDate && stream->next == stream->first)
                    row = withDate(row, *stream->badDate);
                if (stream->badCount && stream->next == cutRow)
                    row = withLastCount(row, *stream->badCount);
                // With rows 0 to 199 the cut is at row 100: the first call sends 64 rows, the
                // second sends rows 64 to 99 and half of row 100.
                if (cutOff && stream->next == cutRow) {
                    piece.append(row, 0, row.size() / 2);
                    sink.write(piece.data(), piece.size());
                    return false; // the connection closes in the middle of the line
                }
                piece += row;
                piece += terminator;
            }
            if (slow) {
                // Two writes that split a line, with pauses between the pieces.
                const std::size_t half = piece.size() / 3;
                // Despite its name, `half` is a third: a piece of 300 bytes goes out as 100 and
                // 200.
                sink.write(piece.data(), half);
                std::this_thread::sleep_for(pause);
                sink.write(piece.data() + half, piece.size() - half);
                std::this_thread::sleep_for(pause);
            } else {
                sink.write(piece.data(), piece.size());
            }
            // done() ends the chunked body properly; until then the provider is called again for
            // the next piece.
            if (stream->next >= end)
                sink.done();
            return true;
        });
    });
}

void SampleService::serveSlowly(httplib::Response &response, std::string body, std::size_t bytesPerSecond)
{
    struct Stream {
        std::string body;
        std::size_t sent = 0;
    };
    // A page past the last still begins with its header line here, so that it too can stall.
    if (body.empty())
        body = std::string(kHeader) + "\n";
    auto stream = std::make_shared<Stream>(Stream{std::move(body)});
    // 2 bytes a second give 500 ms between bytes; rates above 1000 would round down to 0 and are
    // raised to 1 ms. A stall only needs a tick for its stop check, here 20 ms.
    const auto interval = bytesPerSecond == 0
                              ? std::chrono::milliseconds(20)
                              : std::chrono::milliseconds(std::max<std::size_t>(1, 1000 / bytesPerSecond));
    response.status = 200;
    response.set_chunked_content_provider("text/csv; charset=utf-8", [this, stream, interval, bytesPerSecond](
                                                                         std::size_t, httplib::DataSink &sink) {
        if (stream->sent == 0) {
            // The header line at once, as a service that has begun its answer sends it.
            stream->sent = stream->body.find('\n') + 1;
            return sink.write(stream->body.data(), stream->sent);
        }
        // Pauses in short steps, so that stop() does not wait for the next byte.
        for (auto waited = std::chrono::milliseconds(0); waited < interval; waited += std::chrono::milliseconds(5)) {
            if (m_stopping)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Returning true with nothing written makes the server call again, which keeps the
        // connection open.
        if (bytesPerSecond == 0)
            return !m_stopping.load(); // a stall sends nothing more, for as long as the service runs
        if (stream->sent >= stream->body.size()) {
            sink.done();
            return true;
        }
        // One byte per call; the result of write() is passed on, so a failed write ends the
        // answer.
        return sink.write(stream->body.data() + stream->sent++, 1);
    });
}

} // namespace tessaly::sampleservice
