#pragma once

#include <exception>

namespace tessaly::importer {

// How one case-data update ended.
struct UpdateOutcome {
    // The failure, or null when the update did what it could.
    std::exception_ptr error;
    // The page being imported when it failed; 0 when it failed before any request.
    int failedPage = 0;
    // It stopped at its page limit while the last page still held rows: more data is waiting, and
    // the next update goes on from the next page.
    bool moreDataWaiting = false;
    // How many pages it imported.
    int pagesImported = 0;

    bool succeeded() const { return !error; }
};

} // namespace tessaly::importer
