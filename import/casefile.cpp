// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "casefile.h"

#include "errors.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tessaly::importer {

namespace {

// Size of the input buffer and, for gzip, of the output buffer as well, so reading takes at most
// two of these, 128 KiB, however large the file is.
constexpr std::size_t chunkSize = 64 * 1024;

std::string systemReason(int error)
{
    return std::strerror(error);
}

// Thrown inside readBytes() once the first line has been seen, to stop reading a file whose
// beginning was all that was asked for.
struct FirstLineSeen {};

} // namespace

TextFile::TextFile(std::filesystem::path path) : m_path(std::move(path))
{
    // status() follows symbolic links, so a link to a regular file is accepted, while a directory
    // or a pipe is refused before fopen() could block on it.
    std::error_code error;
    const auto status = std::filesystem::status(m_path, error);
    if (error || !std::filesystem::exists(status))
        throw FileImportError(FileImportError::Problem::Unreadable, m_path, "the file does not exist");
    if (!std::filesystem::is_regular_file(status))
        throw FileImportError(FileImportError::Problem::Unreadable, m_path, "this is not a regular file");
    m_file = std::fopen(m_path.c_str(), "rb");
    if (!m_file)
        throw FileImportError(FileImportError::Problem::Unreadable, m_path,
                              "the file cannot be opened (" + systemReason(errno) + ")");
    m_size = std::filesystem::file_size(m_path, error);
    unsigned char magic[2] = {0, 0};
    const std::size_t n = std::fread(magic, 1, 2, m_file);
    if (n < 2 && std::ferror(m_file))
        readFailed();
    // Both bytes must have been read: a file of one byte, even 1f, counts as plain text.
    m_compressed = n == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
    rewind();
}

TextFile::~TextFile()
{
    if (m_file)
        std::fclose(m_file);
}

// Takes the reason from errno, so call it straight after the failing call, before another one can
// change errno.
void TextFile::readFailed()
{
    throw FileImportError(FileImportError::Problem::Unreadable, m_path,
                          "the file cannot be read (" + systemReason(errno) + ")");
}

void TextFile::rewind()
{
    if (std::fseek(m_file, 0, SEEK_SET) != 0)
        readFailed();
    // The error flag sticks until cleared. Left set, it would make readChunk() take the short read
    // at the normal end of the file for a failure.
    std::clearerr(m_file);
}

// Starts from the beginning on every call, so check() and readLines() can follow each other in any
// order. They share the one file position, so a callback must not start another read. For gzip,
// text is handed on before its member's checksum has been reached, so a receiver may already hold
// lines of a file that then proves damaged.
void TextFile::readBytes(const std::function<void(const char *, std::size_t)> &bytes,
                         const std::function<void(std::uint64_t)> &progress)
{
    rewind();
    std::vector<char> input(chunkSize);
    std::uint64_t bytesRead = 0;
    const auto readChunk = [&]() -> std::size_t {
        const std::size_t n = std::fread(input.data(), 1, input.size(), m_file);
        if (n < input.size() && std::ferror(m_file))
            readFailed();
        // Counts bytes on disk, before decompression, so progress compares with size() for gzip
        // too.
        bytesRead += n;
        return n;
    };
    if (!m_compressed) {
        while (const std::size_t n = readChunk()) {
            bytes(input.data(), n);
            if (progress)
                progress(bytesRead);
        }
        return;
    }

    // Zeroed, because inflateInit2() reads the allocator fields; null there selects zlib's own.
    z_stream stream{};
    // 16 + 15: a gzip wrapper (header, CRC-32 and length checked) around a deflate stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    // Frees the zlib state on every way out, also when `bytes` or `progress` throws to stop the
    // reading.
    struct End {
        z_stream &s;
        ~End() { inflateEnd(&s); }
    } end{stream};
    std::vector<char> output(chunkSize);
    const auto damaged = [&](const std::string &why) {
        throw FileImportError(FileImportError::Problem::DamagedCompression, m_path,
                              "the compressed file is damaged or incomplete (" + why + ")");
    };
    bool memberEnded = false;
    for (;;) {
        const std::size_t n = readChunk();
        if (n == 0)
            break;
        stream.next_in = reinterpret_cast<Bytef *>(input.data());
        stream.avail_in = uInt(n);
        // One chunk may inflate to many output buffers, so it is worked off until its input is
        // used up.
        while (stream.avail_in > 0) {
            // The reset waits until more input is there. Done at the end of a member, it would
            // clear `memberEnded` for the last one too, and a complete file would be reported as
            // cut short. Trailing bytes that form no further member are refused as damaged.
            if (memberEnded) {
                // Another member follows the one that ended.
                inflateReset(&stream);
                memberEnded = false;
            }
            stream.next_out = reinterpret_cast<Bytef *>(output.data());
            stream.avail_out = uInt(output.size());
            const int rc = inflate(&stream, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                memberEnded = true;
            else if (rc == Z_MEM_ERROR)
                throw std::bad_alloc();
            else if (rc != Z_OK && rc != Z_BUF_ERROR)
                damaged(stream.msg ? stream.msg : "error " + std::to_string(rc));
            const std::size_t produced = output.size() - stream.avail_out;
            if (produced > 0)
                bytes(output.data(), produced);
            // Without input left, Z_BUF_ERROR only asks for the next chunk. With input left and a
            // fresh output buffer, no progress is possible, and looping on would never end.
            if (rc == Z_BUF_ERROR && stream.avail_in > 0)
                damaged("the stream cannot go on");
        }
        if (progress)
            progress(bytesRead);
    }
    // Whatever the last member held must be complete, checksums and all.
    if (!memberEnded)
        damaged("it ends before its last member does");
}

void TextFile::check(std::string_view header, std::string_view what)
{
    const auto notCaseData = [&](const std::string &why) {
        throw FileImportError(FileImportError::Problem::NotCaseData, m_path,
                              "this is not " + std::string(what) + ": " + why);
    };
    const std::string expected = "its first line is not \"" + std::string(header) + "\"";
    LineReader reader;
    std::size_t decoded = 0;
    bool firstLineChecked = false;
    const LineSink firstLine = [&](std::string_view line) {
        if (firstLineChecked)
            return;
        if (line != header)
            notCaseData(expected);
        firstLineChecked = true;
        throw FirstLineSeen{};
    };
    const auto onBytes = [&](const char *data, std::size_t size) {
        if (firstLineChecked)
            return; // reading on only to verify the compressed stream
        try {
            // `decoded` never passes the limit, so the subtraction cannot wrap: after a piece of
            // 1000 bytes, at most 3096 more are taken. Getting past feed() means no line has ended
            // yet.
            const std::size_t take = std::min(size, maxFirstLineBytes - decoded);
            reader.feed(data, take, firstLine);
            decoded += take;
            if (decoded >= maxFirstLineBytes)
                notCaseData("it has no line end in its first " + std::to_string(maxFirstLineBytes) + " bytes");
        } catch (const FirstLineSeen &) {
            // A plain file is left at once. For gzip the exception stops here, so that readBytes()
            // goes on to the end and verifies every member.
            if (!m_compressed)
                throw;
        }
    };
    try {
        readBytes(onBytes, {});
    } catch (const FirstLineSeen &) {
        return; // a plain file: its beginning was all there was to check
    }
    if (!firstLineChecked) {
        // A short text may consist of the header alone with no line end; only finish() hands that
        // line over.
        try {
            reader.finish(firstLine);
        } catch (const FirstLineSeen &) {
        }
    }
    if (!firstLineChecked)
        notCaseData("it is empty");
}

void TextFile::readLines(const LineSink &sink, const std::function<void(std::uint64_t)> &progress)
{
    LineReader reader;
    // The reader outlives the chunks, so a line split between two of them arrives whole. The sink
    // gets the header line as well. If the sink or `progress` throws, finish() is not reached and
    // an unfinished last line is not handed over.
    readBytes([&](const char *data, std::size_t size) { reader.feed(data, size, sink); }, progress);
    reader.finish(sink);
}

} // namespace tessaly::importer
