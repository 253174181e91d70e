#pragma once

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaly::importer {

// The importer's own failures. Values compare equal by kind.
class DataUpdateError : public std::exception {
public:
    enum class Kind {
        UnexpectedColumnHeaders, // the first line is not the expected header
        UnexpectedValueCount,    // a data row does not hold the values it must
        UnexpectedDate,          // a row's date is not a calendar date in yyyy-MM-dd form up to tomorrow
        UnexpectedCount,         // a case count is not a whole number from 0 to 2147483647
    };

    explicit DataUpdateError(Kind kind) : m_kind(kind) {}
    static DataUpdateError unexpectedColumnHeaders() { return DataUpdateError(Kind::UnexpectedColumnHeaders); }
    static DataUpdateError unexpectedValueCount() { return DataUpdateError(Kind::UnexpectedValueCount); }
    // A bad value `value` on line `line` of its page (the header being line 1; 0: not known yet).
    static DataUpdateError unexpectedDate(std::string_view value, std::size_t line = 0);
    static DataUpdateError unexpectedCount(std::string_view value, std::size_t line = 0);

    Kind kind() const { return m_kind; }
    // The line of the page and the value at fault, for the kinds that name them (0 and empty for
    // the others).
    std::size_t line() const { return m_line; }
    const std::string &value() const { return m_value; }
    // Names the line of a bad value once the page knows it.
    void setLine(std::size_t line);
    // A user-facing description naming the kind, and for a bad value its line and the value.
    const char *what() const noexcept override;

    friend bool operator==(const DataUpdateError &a, const DataUpdateError &b) { return a.m_kind == b.m_kind; }

private:
    DataUpdateError(Kind kind, std::string_view value, std::size_t line);
    void describeValue();

    Kind m_kind;
    std::size_t m_line = 0;
    std::string m_value;
    std::string m_message; // for the kinds with a value
};

// A failure to fetch a page: the endpoint is refused, the connection fails or breaks off, or the
// body cannot be read. what() says what failed and names the URL.
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The case-data endpoint setting is refused before anything is sent: not a URL, or not https
// (plain http only to a loopback host).
class EndpointError : public TransportError {
public:
    EndpointError(const std::string &message, std::string endpoint)
        : TransportError(message), m_endpoint(std::move(endpoint))
    {
    }
    const std::string &endpoint() const { return m_endpoint; }

private:
    std::string m_endpoint;
};

// The service answered with a status other than 2xx (redirects are not followed). Nothing of the
// body is read as data.
class HttpStatusError : public TransportError {
public:
    HttpStatusError(long status, const std::string &url)
        : TransportError("The case service answered " + std::to_string(status) + " for " + url), m_status(status)
    {
    }
    long status() const { return m_status; }

private:
    long m_status;
};

// A local file (the population resource) that is missing or cannot be read.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A user-facing description of any error the importer passes on (its own, the transport's, the
// store's, or anything else thrown); "Unknown error" for a non-standard exception.
std::string describe(std::exception_ptr error);

} // namespace tessaly::importer
