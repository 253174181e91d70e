// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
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
    // What is wrong with the row alone, without where it stands ("the date "x" is not …"), for a
    // message that names the place itself.
    std::string rowDescription() const;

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
// body cannot be read. what() says what failed and names the URL; cause() says why in a word.
class TransportError : public std::runtime_error {
public:
    enum class Cause {
        Other,                  // nothing more is known than what() says
        Stopped,                // the update was stopped or cancelled
        Endpoint,               // the endpoint setting is refused (EndpointError)
        Status,                 // an answer other than 2xx (HttpStatusError)
        CertificateNotTrusted,  // the service's certificate could not be verified
        SecureConnectionFailed, // the TLS handshake failed for another reason
        NameNotFound,           // the host name does not resolve
        ConnectionRefused,      // nothing listens at the address
        CouldNotConnect,        // no connection could be made (no route, unreachable)
        TimedOut,               // no answer in time
        StoppedSending,         // the answer began, then stopped coming or came too slowly
        BrokeOff,               // the connection closed or failed in the middle of the answer
    };

    explicit TransportError(const std::string &message, Cause cause = Cause::Other)
        : std::runtime_error(message), m_cause(cause)
    {
    }
    Cause cause() const { return m_cause; }

private:
    Cause m_cause;
};

// The case-data endpoint setting is refused before anything is sent: not a URL of a scheme, a host
// and a port alone, too long, holding control characters, or not https (plain http only to a
// loopback host). endpoint() is the setting as it was, which may be of any length: show it only
// through printableExcerpt().
class EndpointError : public TransportError {
public:
    enum class Problem {
        NotAUrl,           // not a URL, or no host
        Insecure,          // plain http to a host that is not loopback
        UnsupportedScheme, // neither https nor http
        NotOnlyAHost,      // a path, query, fragment or user information
        ControlCharacters, // CR, LF or another control character
        TooLong,           // more than maxEndpointLength characters
    };

    EndpointError(const std::string &message, std::string endpoint, Problem problem = Problem::Insecure)
        : TransportError(message, Cause::Endpoint), m_endpoint(std::move(endpoint)), m_problem(problem)
    {
    }
    const std::string &endpoint() const { return m_endpoint; }
    Problem problem() const { return m_problem; }

private:
    std::string m_endpoint;
    Problem m_problem;
};

// The service answered with a status other than 2xx (redirects are not followed). Nothing of the
// body is read as data.
class HttpStatusError : public TransportError {
public:
    HttpStatusError(long status, const std::string &url)
        : TransportError("The case service answered " + std::to_string(status) + " for " + url, Cause::Status),
          m_status(status)
    {
    }
    long status() const { return m_status; }

private:
    long m_status;
};

// An update cancelled from the window; thrown only by the calls that report a cancelled update as an
// exception (DataUpdater::update(), and startUpdate() with an exception callback).
class UpdateCancelled : public std::runtime_error {
public:
    UpdateCancelled() : std::runtime_error("The update was cancelled") {}
};

// A local file (the population resource) that is missing or cannot be read.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file given to import (case data or a population file) that is refused or stops the import.
// what() names the file by its base name: "<name>, line 40,213: <what is wrong with the row>" for a
// bad line (the header being line 1), "<name>: <why>" otherwise.
class FileImportError : public std::runtime_error {
public:
    enum class Problem {
        Unreadable,         // missing, not a regular file, or cannot be read
        NotCaseData,        // not the expected CSV: another header, a binary file, an HTML page, empty
        DamagedCompression, // a gzip file that is truncated or corrupt
        BadLine,            // a line whose row cannot be read; line() says which
    };

    FileImportError(Problem problem, std::filesystem::path path, const std::string &reason, std::size_t line = 0);
    Problem problem() const { return m_problem; }
    const std::filesystem::path &path() const { return m_path; }
    // The line at fault for BadLine, else 0.
    std::size_t line() const { return m_line; }

private:
    Problem m_problem;
    std::filesystem::path m_path;
    std::size_t m_line;
};

// `n` with its thousands grouped by commas: 40213 -> "40,213".
std::string groupedNumber(std::size_t n);

// A user-facing description of any error the importer passes on (its own, the transport's, the
// store's, or anything else thrown); "Unknown error" for a non-standard exception. It fits on one
// line (control characters are escaped) and is at most describeMaxChars characters long, so that a
// label or a log line can take it whatever the error holds.
inline constexpr std::size_t describeMaxChars = 1000;
std::string describe(std::exception_ptr error);

} // namespace tessaly::importer
