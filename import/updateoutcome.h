// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <exception>

namespace tessaly::importer {

// How one case-data update ended.
struct UpdateOutcome {
    // The failure, or null when the update did what it could or was cancelled.
    std::exception_ptr error;
    // The page being imported when it failed or was cancelled; 0 when it ended before any request.
    int failedPage = 0;
    // It stopped at its page limit while the last page still held rows: more data is waiting, and
    // the next update goes on from the next page.
    bool moreDataWaiting = false;
    // How many pages it imported.
    int pagesImported = 0;
    // It was cancelled (DataUpdater::cancel()): not a failure, and like one it keeps what it
    // committed and moves neither "newestCasesDate" nor the continuation.
    bool cancelled = false;

    bool succeeded() const { return !error && !cancelled; }
};

} // namespace tessaly::importer
