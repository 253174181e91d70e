// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fileimport.h"

#include "errors.h"

namespace tessaly::importer {

FileImportResult importCaseFile(TextFile &file, const PageContext &page,
                                const std::function<void(std::uint64_t)> &progress)
{
    PageState state;
    PageResult result;
    try {
        result = importCaseLines([&](const LineSink &sink) { file.readLines(sink, progress); }, page, state,
                                 fileTransactionLines);
    } catch (const DataUpdateError &error) {
        if (error.kind() == DataUpdateError::Kind::UnexpectedColumnHeaders)
            throw FileImportError(FileImportError::Problem::NotCaseData, file.path(),
                                  "this is not a case data file: " + error.rowDescription());
        throw FileImportError(FileImportError::Problem::BadLine, file.path(), error.rowDescription(),
                              state.failedLine);
    }
    FileImportResult imported{file.path(), result.count, std::nullopt};
    if (!state.latestDate.empty())
        imported.newestDate = state.latestDate;
    return imported;
}

} // namespace tessaly::importer
