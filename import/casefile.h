// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "import/linereader.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace tessaly::importer {

// A text file on disk to import, plain or gzip-compressed (told by its first two bytes, 1f 8b,
// whatever its name). gzip is read through zlib as a stream, never whole in memory, and may hold
// several members one after the other. Failures are FileImportErrors naming the file.
class TextFile {
public:
    // Bytes of text before the first line end that a file may have at most: a file without a line
    // end that early (a binary file, say) is refused without reading on.
    static constexpr std::size_t maxFirstLineBytes = 4096;

    // Opens the file. Throws FileImportError (Unreadable) when it is missing, not a regular file,
    // or cannot be read.
    explicit TextFile(std::filesystem::path path);
    ~TextFile();
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    bool isCompressed() const { return m_compressed; }
    // Size on disk (for gzip, compressed bytes).
    std::uint64_t size() const { return m_size; }

    // Checks, without storing anything, that the first line of the text is `header` and, for gzip,
    // that the whole stream decompresses with matching checksums and lengths. Throws
    // FileImportError: NotCaseData (with `what` naming the kind of file expected) or
    // DamagedCompression.
    void check(std::string_view header, std::string_view what);

    // Reads the text from its start and hands every line to `sink` (the rules of LineReader).
    // `progress` gets the bytes read from disk so far after each chunk; it may throw to stop.
    void readLines(const LineSink &sink, const std::function<void(std::uint64_t bytesRead)> &progress = {});

private:
    // Reads the decoded bytes from the start, chunk by chunk, into `bytes`; `progress` as above.
    void readBytes(const std::function<void(const char *data, std::size_t size)> &bytes,
                   const std::function<void(std::uint64_t bytesRead)> &progress);
    void rewind();
    [[noreturn]] void readFailed();

    std::filesystem::path m_path;
    std::FILE *m_file = nullptr;
    std::uint64_t m_size = 0;
    bool m_compressed = false;
};

} // namespace tessaly::importer
