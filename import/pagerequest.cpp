// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pagerequest.h"

#include "http.h"

#include <QString>
#include <QUrl>

namespace tessaly::importer {

std::string makeRequestURL(const Endpoint &endpoint, const std::optional<std::string> &newestDate, int page)
{
    std::string filters = "areaType=ltla";
    if (newestDate)
        filters += ";date>" + *newestDate;
    // Each name and value is encoded here and the URL takes the query as it is: QUrlQuery would
    // leave ':', ',' and ';' of the values unencoded, and the bytes sent would change.
    std::string query;
    query += percentEncode("format") + "=" + percentEncode("csv");
    query += "&" + percentEncode("structure") + "=" + percentEncode(casesStructure);
    query += "&" + percentEncode("filters") + "=" + percentEncode(filters);
    query += "&" + percentEncode("page") + "=" + percentEncode(std::to_string(page));

    QUrl url;
    url.setScheme(QString::fromStdString(endpoint.scheme));
    url.setHost(QString::fromStdString(endpoint.host));
    url.setPort(endpoint.port);
    url.setPath(QStringLiteral("/v1/data"));
    url.setQuery(QString::fromStdString(query), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string makeRequestURL(const std::string &endpoint, const std::optional<std::string> &newestDate, int page)
{
    return makeRequestURL(parseEndpoint(endpoint), newestDate, page);
}

} // namespace tessaly::importer
