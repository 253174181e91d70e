// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly::store {

// The three record types of the store. Records are plain values: a fetch returns copies, and
// nothing a caller holds changes behind its back.

// New cases for one specimen date, area and age band. Key: (date, areaCode, age).
struct AreaAgeDateCases {
    std::string age;
    std::string areaCode;
    std::int32_t cases = 0;
    std::string date; // yyyy-MM-dd

    static constexpr std::string_view typeName = "AreaAgeDateCases";
    friend bool operator==(const AreaAgeDateCases &, const AreaAgeDateCases &) = default;
};

// The same record as views into texts its writer holds, for batch inserts that copy nothing.
struct AreaAgeDateCasesRef {
    std::string_view age;
    std::string_view areaCode;
    std::int32_t cases = 0;
    std::string_view date;

    static constexpr std::string_view typeName = "AreaAgeDateCases";
};

// Population of one area in one age band. Key: (areaCode, age).
struct AreaAgeDemographics {
    std::string age;
    std::string areaCode;
    std::int32_t population = 0;

    static constexpr std::string_view typeName = "AreaAgeDemographics";
    friend bool operator==(const AreaAgeDemographics &, const AreaAgeDemographics &) = default;
};

// Display name of an area. Key: (areaCode).
struct AreaCodeName {
    std::string areaCode;
    std::string areaName;

    static constexpr std::string_view typeName = "AreaCodeName";
    friend bool operator==(const AreaCodeName &, const AreaCodeName &) = default;
};

enum class RecordType { AreaAgeDateCases, AreaAgeDemographics, AreaCodeName };

std::string_view typeName(RecordType type);

template <typename T> struct RecordTypeOf;
template <> struct RecordTypeOf<AreaAgeDateCases> {
    static constexpr RecordType value = RecordType::AreaAgeDateCases;
};
template <> struct RecordTypeOf<AreaAgeDateCasesRef> {
    static constexpr RecordType value = RecordType::AreaAgeDateCases;
};
template <> struct RecordTypeOf<AreaAgeDemographics> {
    static constexpr RecordType value = RecordType::AreaAgeDemographics;
};
template <> struct RecordTypeOf<AreaCodeName> {
    static constexpr RecordType value = RecordType::AreaCodeName;
};

template <typename T>
concept Record = requires
{
    RecordTypeOf<T>::value;
};

} // namespace tessaly::store
