#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::importer {

// One parsed case value of one row: the row's date, area name and area code with the count of one
// age band. `ages` holds one band label.
struct CasesStruct {
    std::string date;
    std::string areaName;
    std::string areaCode;
    std::int32_t cases = 0;
    std::string ages;

    friend bool operator==(const CasesStruct &, const CasesStruct &) = default;
};

// Parses one data row "date,areaName,areaCode,cases" into one value per element of its quoted cases
// column, in column order. The area name is unquoted (unquoteName); the other fields stay as they
// stand. Throws DataUpdateError::unexpectedValueCount for a row with fewer than four
// fields or an element it cannot read; a cases column without "{" gives no values.
std::vector<CasesStruct> parseCasesLine(std::string_view line);
// The same, appending to `out`.
void parseCasesLine(std::string_view line, std::vector<CasesStruct> &out);

// The area name as the service meant it: a field enclosed in double quotes (written so because
// the name holds a comma) loses the enclosing quotes and reads each doubled quote inside as one.
// Any other field is returned as it stands.
std::string unquoteName(std::string_view field);

// Reads one element of the cases column ("'age': '00_04', 'cases': 3, ...") into a copy of
// `row` with `ages` and `cases` filled in. Throws DataUpdateError::unexpectedValueCount when the
// label's closing apostrophe, the count or the comma after it is missing or the count is not a
// 32-bit integer.
CasesStruct parseCasesElement(std::string_view element, const CasesStruct &row);

} // namespace tessaly::importer
