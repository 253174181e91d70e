// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linereader.h"

#include "errors.h"

#include <QFile>

namespace tessaly::importer {

namespace {

enum class Decoded { Valid, Invalid, Incomplete };

struct DecodeResult {
    Decoded kind;
    std::size_t length; // bytes taken: the sequence, or the maximal invalid subpart (at least 1)
    char32_t codePoint;
};

// Decodes the UTF-8 sequence that starts at p[0] (a byte >= 0x80). `available` bytes follow p.
// An invalid sequence reports the length of its maximal subpart, so that each such stretch turns
// into one U+FFFD; a valid prefix cut off by the end of the data is Incomplete.
DecodeResult decodeMultiByte(const unsigned char *p, std::size_t available)
{
    const unsigned char lead = p[0];
    std::size_t need;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    char32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {Decoded::Invalid, 1, 0};
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (k >= available)
            return {Decoded::Incomplete, k, 0};
        const unsigned char c = p[k];
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi)
            return {Decoded::Invalid, k, 0};
        cp = (cp << 6) | (c & 0x3F);
    }
    return {Decoded::Valid, need + 1, cp};
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isLineBreak(char32_t cp)
{
    return cp == 0x85 || cp == 0x2028 || cp == 0x2029;
}

bool isAsciiBreak(unsigned char c)
{
    return c >= 0x0A && c <= 0x0D; // LF, VT, FF, CR
}

} // namespace

void LineReader::endLine(const char *runStart, const char *runEnd, const LineSink &sink)
{
    if (m_line.empty()) {
        if (runEnd != runStart)
            sink(std::string_view(runStart, std::size_t(runEnd - runStart)));
        return;
    }
    m_line.append(runStart, runEnd);
    sink(m_line);
    m_line.clear();
}

void LineReader::feed(const char *data, std::size_t size, const LineSink &sink)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    std::size_t i = 0;

    // Complete a sequence left unfinished by the previous chunk.
    while (m_pendingSize > 0 && i < size) {
        unsigned char joined[8];
        std::size_t n = 0;
        for (std::size_t k = 0; k < m_pendingSize; ++k)
            joined[n++] = m_pending[k];
        const std::size_t taken = std::min<std::size_t>(size - i, 4);
        for (std::size_t k = 0; k < taken; ++k)
            joined[n++] = bytes[i + k];
        const DecodeResult r = decodeMultiByte(joined, n);
        if (r.kind == Decoded::Incomplete) {
            // Still short: the whole (tiny) chunk belongs to the sequence.
            for (std::size_t k = 0; k < taken; ++k)
                m_pending[m_pendingSize++] = bytes[i + k];
            return;
        }
        // The pending bytes were a valid prefix, so the result covers at least all of them.
        const std::size_t fromChunk = r.length - m_pendingSize;
        if (r.kind == Decoded::Valid) {
            if (isLineBreak(r.codePoint))
                endLine(nullptr, nullptr, sink);
            else
                m_line.append(reinterpret_cast<const char *>(joined), r.length);
        } else {
            m_line.append(kReplacement);
        }
        m_pendingSize = 0;
        i += fromChunk;
    }

    std::size_t runStart = i;
    while (i < size) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            if (isAsciiBreak(c)) {
                endLine(data + runStart, data + i, sink);
                runStart = ++i;
            } else {
                ++i;
            }
            continue;
        }
        const DecodeResult r = decodeMultiByte(bytes + i, size - i);
        if (r.kind == Decoded::Valid) {
            if (isLineBreak(r.codePoint)) {
                endLine(data + runStart, data + i, sink);
                i += r.length;
                runStart = i;
            } else {
                i += r.length;
            }
        } else if (r.kind == Decoded::Invalid) {
            m_line.append(data + runStart, data + i);
            m_line.append(kReplacement);
            i += r.length;
            runStart = i;
        } else {
            m_line.append(data + runStart, data + i);
            for (std::size_t k = i; k < size; ++k)
                m_pending[m_pendingSize++] = bytes[k];
            return;
        }
    }
    m_line.append(data + runStart, data + size);
}

void LineReader::finish(const LineSink &sink)
{
    if (m_pendingSize > 0) {
        // A valid prefix cut off by the end of the stream is one maximal subpart.
        m_line.append(kReplacement);
        m_pendingSize = 0;
    }
    endLine(nullptr, nullptr, sink);
}

void readFileLines(const std::string &path, const LineSink &sink)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ReadError("Cannot open the file " + path + ": " + file.errorString().toStdString());
    LineReader reader;
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            throw ReadError("Cannot read the file " + path + ": " + file.errorString().toStdString());
        if (n == 0)
            break;
        reader.feed(buffer.data(), std::size_t(n), sink);
    }
    reader.finish(sink);
}

} // namespace tessaly::importer
