// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "curllibrary.h"

#include "errors.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace tessaly::importer {

namespace {

// The soname of the libcurl ABI the program is built against.
constexpr const char *kLibraryName = "libcurl.so.4";

// The type to cast to is deduced from `function`, so each pointer gets the signature that the curl
// headers declare. A missing symbol throws at load time instead of leaving a null pointer to be
// called later.
template <typename Function> void resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function)
        throw TransportError(std::string("The HTTP library ") + kLibraryName + " lacks " + name +
                             "; install libcurl 7.85 or later");
}

CurlLibrary load()
{
    // Kept loaded for the rest of the program: transfers may run until it ends.
    void *library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror() may return null, from which a std::string must not be built.
        const char *reason = ::dlerror();
        throw TransportError(std::string("Cannot load the HTTP library ") + kLibraryName +
                             (reason ? std::string(": ") + reason : std::string()));
    }
    CurlLibrary curl{};
    try {
        // Needed just once, here, so it stays out of the table handed to callers.
        decltype(&::curl_global_init) globalInit = nullptr;
        resolve(library, "curl_global_init", globalInit);
        resolve(library, "curl_easy_init", curl.easyInit);
        resolve(library, "curl_easy_reset", curl.easyReset);
        resolve(library, "curl_easy_cleanup", curl.easyCleanup);
        resolve(library, "curl_easy_setopt", curl.easySetopt);
        resolve(library, "curl_easy_getinfo", curl.easyGetinfo);
        resolve(library, "curl_easy_strerror", curl.easyStrerror);
        resolve(library, "curl_multi_init", curl.multiInit);
        resolve(library, "curl_multi_cleanup", curl.multiCleanup);
        resolve(library, "curl_multi_add_handle", curl.multiAddHandle);
        resolve(library, "curl_multi_remove_handle", curl.multiRemoveHandle);
        resolve(library, "curl_multi_perform", curl.multiPerform);
        resolve(library, "curl_multi_poll", curl.multiPoll);
        resolve(library, "curl_multi_info_read", curl.multiInfoRead);
        resolve(library, "curl_multi_strerror", curl.multiStrerror);
        // Set up after every symbol is found, so a library that lacks one is closed again without
        // having been initialised.
        if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK)
            throw TransportError(std::string("The HTTP library could not be set up (libcurl error ") +
                                 std::to_string(int(code)) + ")");
    } catch (...) {
        ::dlclose(library);
        // The half-filled table is dropped with the exception, so no pointer into the closed
        // library gets out.
        throw;
    }
    return curl;
}

} // namespace

// The mutex makes threads that arrive together wait for one load and set-up. Once loaded, the
// table is not written again, so callers can use the returned reference without the lock.
const CurlLibrary &CurlLibrary::get()
{
    static std::mutex mutex;
    static CurlLibrary curl{};
    static bool loaded = false;
    std::lock_guard lock(mutex);
    if (!loaded) {
        curl = load();
        // Reached only if load() did not throw; after a failure the flag stays false and `curl`
        // keeps its null pointers.
        loaded = true;
    }
    return curl;
}

} // namespace tessaly::importer
