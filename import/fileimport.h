// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "import/casefile.h"
#include "import/pageimport.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::importer {

// What one imported case file gave.
struct FileImportResult {
    std::filesystem::path path;
    // Data lines stored.
    std::size_t rows = 0;
    // The latest date of its rows with values; none when it held none.
    std::optional<std::string> newestDate;
};

// How an import of saved case files ended.
struct FileImportOutcome {
    // The failure, or null when every file was imported or the import was cancelled. A file that
    // is refused or holds a bad line is a FileImportError; the store's failures are
    // store::StoreErrors.
    std::exception_ptr error;
    // It was cancelled: what it committed stays, earlier files included.
    bool cancelled = false;
    // The files imported completely, in order.
    std::vector<FileImportResult> files;

    bool succeeded() const { return !error && !cancelled; }
};

// Stores the case rows of `file` (already checked) through `page.context` with the rules and batches
// of a downloaded page, one transaction per fileTransactionLines data lines, so that the views
// follow as the file goes. A bad line stops it with a FileImportError naming the file and the line;
// the transactions and batches before it stay. `progress` gets the bytes read from disk;
// `checkStop`, called before each line is taken, throws to end the import there (what was committed
// stays, the open transaction's batches too).
FileImportResult importCaseFile(TextFile &file, const PageContext &page,
                                const std::function<void(std::uint64_t bytesRead)> &progress,
                                const std::function<void()> &checkStop = {});

} // namespace tessaly::importer
