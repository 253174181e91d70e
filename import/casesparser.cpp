#include "casesparser.h"

#include "csv.h"
#include "errors.h"

namespace tessaly::importer {

namespace {

// Drops the first `count` characters (code points) of `text`, or all of it when it is shorter.
std::string_view dropCharacters(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    while (count > 0 && i < text.size()) {
        ++i;
        // Continuation bytes belong to the character just started.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        --count;
    }
    return text.substr(i);
}

constexpr std::size_t kSkipBeforeLabel = 8; // "'age': '"
constexpr std::size_t kSkipBeforeCount = 12; // "', 'cases': "

} // namespace

std::string unquoteName(std::string_view field)
{
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return std::string(field);
    const std::string_view inner = field.substr(1, field.size() - 2);
    std::string name;
    name.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        name += inner[i];
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"')
            ++i;
    }
    return name;
}

CasesStruct parseCasesElement(std::string_view element, const CasesStruct &row)
{
    const std::string_view rest = dropCharacters(element, kSkipBeforeLabel);
    const std::size_t apostrophe = rest.find('\'');
    if (apostrophe == std::string_view::npos)
        throw DataUpdateError::unexpectedValueCount();
    const std::string_view label = rest.substr(0, apostrophe);
    const std::string_view afterLabel = dropCharacters(rest.substr(apostrophe), kSkipBeforeCount);
    const std::size_t comma = afterLabel.find(',');
    if (comma == std::string_view::npos)
        throw DataUpdateError::unexpectedValueCount();
    int count = 0;
    if (!parseInt32(afterLabel.substr(0, comma), count))
        throw DataUpdateError::unexpectedValueCount();
    CasesStruct value = row;
    value.ages = std::string(label);
    value.cases = count;
    return value;
}

void parseCasesLine(std::string_view line, std::vector<CasesStruct> &out)
{
    thread_local std::vector<std::string_view> fields;
    splitFields(line, ",", "\"", fields);
    if (fields.size() < 4)
        throw DataUpdateError::unexpectedValueCount();
    const CasesStruct row{std::string(fields[0]), unquoteName(fields[1]), std::string(fields[2]), 0, {}};
    const std::string_view column = fields[3];

    // Cut the column at every "{", dropping empty pieces; the first piece is not an element.
    bool firstPiece = true;
    std::size_t start = 0;
    while (start <= column.size()) {
        std::size_t brace = column.find('{', start);
        if (brace == std::string_view::npos)
            brace = column.size();
        const std::string_view piece = column.substr(start, brace - start);
        start = brace + 1;
        if (piece.empty())
            continue;
        if (firstPiece) {
            firstPiece = false;
            continue;
        }
        out.push_back(parseCasesElement(piece, row));
    }
}

std::vector<CasesStruct> parseCasesLine(std::string_view line)
{
    std::vector<CasesStruct> out;
    parseCasesLine(line, out);
    return out;
}

} // namespace tessaly::importer
