#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly::importer {

// The "structure" query value: the four columns of a case page.
inline constexpr std::string_view casesStructure =
    R"({"date":"date","areaName":"areaName","areaCode":"areaCode","cases":"newCasesBySpecimenDateAgeDemographics"})";

// The URL of page `page` (from 1) of the case rows newer than `newestDate` at `endpoint`: the path
// "/v1/data" with the query "format", "structure", "filters" and "page", percent-encoded.
std::string makeRequestURL(const std::string &endpoint, const std::optional<std::string> &newestDate, int page);

} // namespace tessaly::importer
