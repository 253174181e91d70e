// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileimport.h"

#include "errors.h"

namespace tessaly::importer {

// Feeds the lines of one file to importCaseLines() and turns its row errors into errors that name
// the file. The source lambda passes each line on, after checkStop when there is one. Whatever
// checkStop or the store throws leaves unchanged unless it is a DataUpdateError. Once all lines
// are taken, the row count and latest date form the result.
FileImportResult importCaseFile(TextFile &file, const PageContext &page,
                                const std::function<void(std::uint64_t)> &progress,
                                const std::function<void()> &checkStop)
{
    PageState state;
    PageResult result;
    try {
        const auto source = [&](const LineSink &sink) {
            if (!checkStop) {
                file.readLines(sink, progress);
                return;
            }
            file.readLines(
                [&](std::string_view line) {
                    checkStop();
                    sink(line);
                },
                progress);
        };
        result = importCaseLines(source, page, state, fileTransactionLines);
    } catch (const DataUpdateError &error) {
        if (error.kind() == DataUpdateError::Kind::UnexpectedColumnHeaders)
            throw FileImportError(FileImportError::Problem::NotCaseData, file.path(),
                                  "this is not a case data file: " + error.rowDescription());
        // The line comes from `state`, declared outside the try block so that it is still readable
        // here.
        throw FileImportError(FileImportError::Problem::BadLine, file.path(), error.rowDescription(), state.failedLine);
    }
    FileImportResult imported{file.path(), result.count, std::nullopt};
    if (!state.latestDate.empty())
        imported.newestDate = state.latestDate;
    return imported;
}

} // namespace tessaly::importer
