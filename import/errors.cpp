// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "errors.h"

#include "printable.h"
#include "store/storeerror.h"

namespace tessaly::importer {

namespace {

// A value as a message quotes it: at most this many characters, the rest elided.
constexpr std::size_t kQuotedCharacters = 40;

// Cuts on character boundaries: each pass takes one byte plus the continuation bytes (10xxxxxx)
// after it, so a multi-byte UTF-8 character is never split. A value of 40 characters is shown
// whole; one of 41 shows 40 and an ellipsis inside the closing quote. An empty value gives "".
std::string quotedValue(std::string_view value)
{
    std::size_t end = 0;
    for (std::size_t characters = 0; end < value.size() && characters < kQuotedCharacters; ++characters) {
        ++end;
        // Continuation bytes belong to the character just started.
        while (end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
            ++end;
    }
    std::string out = "\"";
    out.append(value.substr(0, end));
    if (end < value.size())
        out += "\u2026";
    out += '"';
    return out;
}

} // namespace

// Builds the text up front, because what() is noexcept and returns a pointer into m_message.
DataUpdateError::DataUpdateError(Kind kind, std::string_view value, std::size_t line)
    : m_kind(kind), m_line(line), m_value(value)
{
    describeValue();
}

DataUpdateError DataUpdateError::unexpectedDate(std::string_view value, std::size_t line)
{
    return DataUpdateError(Kind::UnexpectedDate, value, line);
}

DataUpdateError DataUpdateError::unexpectedCount(std::string_view value, std::size_t line)
{
    return DataUpdateError(Kind::UnexpectedCount, value, line);
}

// The line number is part of the stored text, so the text is rebuilt. A pointer obtained from
// what() earlier must not be used after this.
void DataUpdateError::setLine(std::size_t line)
{
    m_line = line;
    describeValue();
}

void DataUpdateError::describeValue()
{
    const std::string where = m_line > 0 ? "Line " + std::to_string(m_line) + " of the page" : "A row of the page";
    if (m_kind == Kind::UnexpectedDate)
        m_message = where + " has the date " + quotedValue(m_value) +
                    ", which is not a calendar date in the form yyyy-MM-dd up to tomorrow "
                    "(DataUpdateError.unexpectedDate)";
    else if (m_kind == Kind::UnexpectedCount)
        m_message = where + " has the case count " + quotedValue(m_value) +
                    ", which is not a whole number from 0 to 2147483647 (DataUpdateError.unexpectedCount)";
}

const char *DataUpdateError::what() const noexcept
{
    switch (m_kind) {
    case Kind::UnexpectedColumnHeaders:
        return "The imported data does not begin with the expected column headers "
               "(DataUpdateError.unexpectedColumnHeaders)";
    case Kind::UnexpectedValueCount:
        return "A row of the imported data does not hold the expected values "
               "(DataUpdateError.unexpectedValueCount)";
    case Kind::UnexpectedDate:
    case Kind::UnexpectedCount:
        return m_message.c_str();
    }
    // Reached only when m_kind holds none of the enumerators.
    return "DataUpdateError";
}

// importCaseFile() passes this text to FileImportError, which puts the file name and line in front
// of it; what() there would name the place twice.
std::string DataUpdateError::rowDescription() const
{
    switch (m_kind) {
    case Kind::UnexpectedColumnHeaders:
        return "the first line is not the expected column headers \"date,areaName,areaCode,cases\" "
               "(DataUpdateError.unexpectedColumnHeaders)";
    case Kind::UnexpectedValueCount:
        return "the row does not hold the expected values (DataUpdateError.unexpectedValueCount)";
    case Kind::UnexpectedDate:
        return "the date " + quotedValue(m_value) +
               " is not a calendar date in the form yyyy-MM-dd up to tomorrow (DataUpdateError.unexpectedDate)";
    case Kind::UnexpectedCount:
        return "the case count " + quotedValue(m_value) +
               " is not a whole number from 0 to 2147483647 (DataUpdateError.unexpectedCount)";
    }
    return "the row cannot be read";
}

std::string groupedNumber(std::size_t n)
{
    std::string digits = std::to_string(n);
    // Works from the right, so an insertion never shifts the positions still to come: 1234567
    // becomes 1234,567 at i = 7, then 1,234,567 at i = 4. Stopping at 3 avoids a leading comma on
    // 123 and keeps i - 3 from wrapping.
    for (std::size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, 1, ',');
    return digits;
}

namespace {

std::string fileMessage(const std::filesystem::path &path, const std::string &reason, std::size_t line)
{
    const std::string name = path.filename().string();
    return line > 0 ? name + ", line " + groupedNumber(line) + ": " + reason : name + ": " + reason;
}

} // namespace

// The base class is initialised first, so fileMessage() reads `path` before it is moved into
// m_path.
FileImportError::FileImportError(Problem problem, std::filesystem::path path, const std::string &reason,
                                 std::size_t line)
    : std::runtime_error(fileMessage(path, reason, line)), m_problem(problem), m_path(std::move(path)), m_line(line)
{
}

// Rethrowing is how the stored exception's type is recovered. A null pointer gives an empty
// string, since rethrowing null is undefined behaviour.
std::string describe(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const store::StoreError &e) {
        return printableExcerpt(e.what(), describeMaxChars);
    } catch (const std::exception &e) {
        return printableExcerpt(e.what(), describeMaxChars);
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace tessaly::importer
