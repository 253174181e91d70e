// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "endpoint.h"

#include "errors.h"
#include "printable.h"

#include <QString>
#include <QUrl>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tessaly::importer {

namespace {

std::string lowercase(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char holds for bytes above 0x7F where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool isLoopbackHost(std::string host)
{
    host = lowercase(std::move(host));
    if (host == "localhost")
        return true;
    // inet_pton rejects brackets, so "[::1]" is cut to "::1" first.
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

std::size_t characterCount(std::string_view text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é" (0xC3 0xA9) counts
    // as one character.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool hasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes of multi-byte UTF-8 characters could be negative and pass for
        // values below 0x20.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

[[noreturn]] void refuse(std::string_view text, const std::string &why, EndpointError::Problem problem)
{
    throw EndpointError("Refusing the case data endpoint " + printableExcerpt(text, endpointExcerptChars) + ": " + why,
                        std::string(text), problem);
}

// The scheme and host of `url`, or nothing when it is not a URL with a host.
bool schemeAndHost(const QUrl &url, std::string &scheme, std::string &host)
{
    // A URL can be valid without a host, as "mailto:a" is, so the host is tested separately.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    scheme = url.scheme().toStdString();
    // The encoded form is plain ASCII, also for internationalized names.
    host = url.host(QUrl::FullyEncoded).toStdString();
    return true;
}

} // namespace

// Returns only an endpoint that passed every check; the first check that fails throws through
// refuse(), so their order decides which Problem is reported.
Endpoint parseEndpoint(std::string_view text)
{
    using Problem = EndpointError::Problem;
    // Checked before the value is parsed, so that no step takes time in proportion to a long value.
    if (const std::size_t length = characterCount(text); length > maxEndpointLength)
        refuse(text,
               "it is " + std::to_string(length) + " characters long, more than the " +
                   std::to_string(maxEndpointLength) + " allowed",
               Problem::TooLong);
    if (hasControlCharacter(text))
        refuse(text, "it holds a line break or another control character", Problem::ControlCharacters);

    const QUrl url(QString::fromUtf8(text.data(), qsizetype(text.size())), QUrl::StrictMode);
    Endpoint endpoint;
    if (!schemeAndHost(url, endpoint.scheme, endpoint.host))
        refuse(text, "it is not a URL with a scheme and a host", Problem::NotAUrl);
    if (endpoint.scheme != "https" && endpoint.scheme != "http")
        refuse(text,
               "the scheme \"" + printableExcerpt(endpoint.scheme, endpointExcerptChars) +
                   "\" is not supported; use an https endpoint",
               Problem::UnsupportedScheme);
    const QString path = url.path(QUrl::FullyEncoded);
    // A lone "/" counts as no path, so an endpoint may end in a slash.
    if (!url.userInfo().isEmpty() || (!path.isEmpty() && path != QLatin1String("/")) || url.hasQuery() ||
        url.hasFragment())
        refuse(text,
               "it must be a scheme, a host and optionally a port, with no path, query, fragment or user "
               "information",
               Problem::NotOnlyAHost);
    if (endpoint.scheme == "http" && !isLoopbackHost(endpoint.host))
        refuse(text, "plain http is only allowed for a loopback host; use an https endpoint", Problem::Insecure);
    // This is -1 when the text names no port.
    endpoint.port = url.port();
    return endpoint;
}

// Checks a complete URL, so unlike parseEndpoint() it accepts a path and a query; scheme and host
// decide. It returns silently when the URL may be fetched and throws otherwise.
void checkEndpointAllowed(const std::string &url)
{
    using Problem = EndpointError::Problem;
    const auto shown = [&] { return printableExcerpt(url, describeMaxChars / 2); };
    std::string scheme, host;
    if (hasControlCharacter(url) || !schemeAndHost(QUrl(QString::fromStdString(url), QUrl::StrictMode), scheme, host))
        throw EndpointError("The case data endpoint URL " + shown() + " is not a valid URL", url, Problem::NotAUrl);
    if (scheme == "https")
        return;
    if (scheme == "http" && isLoopbackHost(host))
        return;
    // Plain http that gets here has a host that is not loopback, so it is reported as Insecure,
    // whereas "ftp" falls through to UnsupportedScheme.
    if (scheme == "http")
        throw EndpointError("Refusing to fetch " + shown() +
                                ": plain http is only allowed for a loopback host; use an https endpoint",
                            url, Problem::Insecure);
    throw EndpointError("Refusing to fetch " + shown() + ": the scheme \"" + scheme +
                            "\" is not supported; use an https endpoint",
                        url, Problem::UnsupportedScheme);
}

} // namespace tessaly::importer
