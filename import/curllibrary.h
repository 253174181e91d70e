// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <curl/curl.h>

namespace tessaly::importer {

// The libcurl functions the HTTP client calls, from the library loaded the first time a transfer
// starts rather than with the program: libcurl brings its TLS, SSH and LDAP libraries along,
// whose loading and set-up cost every start about 9 ms before the window can be made, though
// most starts show the list before anything is fetched.
struct CurlLibrary {
    decltype(&::curl_easy_init) easyInit;
    decltype(&::curl_easy_reset) easyReset;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_easy_setopt) easySetopt;
    decltype(&::curl_easy_getinfo) easyGetinfo;
    decltype(&::curl_easy_strerror) easyStrerror;
    decltype(&::curl_multi_init) multiInit;
    decltype(&::curl_multi_cleanup) multiCleanup;
    decltype(&::curl_multi_add_handle) multiAddHandle;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle;
    decltype(&::curl_multi_perform) multiPerform;
    decltype(&::curl_multi_poll) multiPoll;
    decltype(&::curl_multi_info_read) multiInfoRead;
    decltype(&::curl_multi_strerror) multiStrerror;

    // The library, loaded and set up on the first call. Throws TransportError when it cannot be
    // loaded; a later call tries again.
    static const CurlLibrary &get();
};

} // namespace tessaly::importer
