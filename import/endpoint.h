// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly::importer {

// Most characters the "caseDataEndpoint" setting may hold.
inline constexpr std::size_t maxEndpointLength = 2048;
// Most characters of a refused endpoint that a message shows.
inline constexpr std::size_t endpointExcerptChars = 60;

// Where the case service is: a scheme, a host and a port, nothing else.
struct Endpoint {
    std::string scheme; // "https", or "http" for a loopback host
    std::string host;   // as a URL writes it (ASCII; an IPv6 address without brackets)
    int port = -1;      // -1: the scheme's own

    friend bool operator==(const Endpoint &, const Endpoint &) = default;
};

// Reads the "caseDataEndpoint" setting as a URL (strictly): a scheme and a host, optionally a port
// and an empty path or "/". Throws EndpointError, naming the value cut short, for anything else: a
// value longer than maxEndpointLength characters or holding a control character, a path, query,
// fragment or user information, a scheme other than https, or plain http to a host that is not
// loopback (127.0.0.0/8, ::1, localhost).
Endpoint parseEndpoint(std::string_view text);

// Throws EndpointError unless `url` is https, or plain http to a loopback host. Nothing is sent.
void checkEndpointAllowed(const std::string &url);

} // namespace tessaly::importer
