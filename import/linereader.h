// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tessaly::importer {

using LineSink = std::function<void(std::string_view line)>;

// Turns a byte stream, fed in chunks of any size, into text lines. Bytes are decoded as UTF-8,
// each invalid sequence (maximal subpart) becoming U+FFFD. A line ends at LF, CR, CR LF, VT, FF,
// U+0085, U+2028 or U+2029; the terminator is removed, empty lines are not delivered, and a last
// line without terminator is delivered by finish(). A terminator pair or a UTF-8 sequence split
// between two chunks reads the same as in one chunk. Lines handed to the sink are valid UTF-8 and
// live until the sink returns.
class LineReader {
public:
    void feed(const char *data, std::size_t size, const LineSink &sink);
    void feed(std::string_view chunk, const LineSink &sink) { feed(chunk.data(), chunk.size(), sink); }
    // Ends the stream: delivers the unterminated last line, if any, and resets the reader.
    void finish(const LineSink &sink);

private:
    void endLine(const char *runStart, const char *runEnd, const LineSink &sink);

    std::string m_line; // decoded text of the current line carried over from earlier chunks
    unsigned char m_pending[4] = {};
    std::size_t m_pendingSize = 0; // an incomplete UTF-8 sequence at the end of the last chunk
};

// Reads the file at `path` (a file system path or a Qt resource path such as ":/x.csv") line by
// line. Throws ReadError when the file is missing or cannot be read.
void readFileLines(const std::string &path, const LineSink &sink);

} // namespace tessaly::importer
