// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tessaly::sampleservice {

struct AreaName {
    std::string_view code;
    std::string_view name;
};

inline constexpr std::size_t kEnglandAreaCount = 315;

// The lower-tier areas the service reports on, in code order.
extern const std::array<AreaName, kEnglandAreaCount> kEnglandAreas;

} // namespace tessaly::sampleservice
