#include "pagerequest.h"

#include "http.h"

namespace tessaly::importer {

namespace {

std::string trimTrailingSlashes(std::string text)
{
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

std::string makeRequestURL(const std::string &endpoint, const std::optional<std::string> &newestDate, int page)
{
    std::string filters = "areaType=ltla";
    if (newestDate)
        filters += ";date>" + *newestDate;
    std::string url = trimTrailingSlashes(endpoint) + "/v1/data";
    url += "?" + percentEncode("format") + "=" + percentEncode("csv");
    url += "&" + percentEncode("structure") + "=" + percentEncode(casesStructure);
    url += "&" + percentEncode("filters") + "=" + percentEncode(filters);
    url += "&" + percentEncode("page") + "=" + percentEncode(std::to_string(page));
    return url;
}

} // namespace tessaly::importer
