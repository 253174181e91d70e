// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "import/endpoint.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaly::importer {

// The "structure" query value: the four columns of a case page.
inline constexpr std::string_view casesStructure =
    R"({"date":"date","areaName":"areaName","areaCode":"areaCode","cases":"newCasesBySpecimenDateAgeDemographics"})";

// The URL of page `page` (from 1) of the case rows newer than `newestDate` at `endpoint`: the path
// "/v1/data" with the query "format", "structure", "filters" and "page", percent-encoded. Built from
// its parts, so nothing of the endpoint reaches the path or the query.
std::string makeRequestURL(const Endpoint &endpoint, const std::optional<std::string> &newestDate, int page);
// The same for the text of the "caseDataEndpoint" setting; throws EndpointError as parseEndpoint().
std::string makeRequestURL(const std::string &endpoint, const std::optional<std::string> &newestDate, int page);

} // namespace tessaly::importer
