#pragma once

#include "store/container.h"
#include "store/context.h"

#include <cstddef>
#include <vector>

namespace tessaly::test {

// Stores `records` in one batch insert through a new background context of `container`.
inline void insertCaseRecords(store::Container &container, const std::vector<store::AreaAgeDateCases> &records)
{
    auto context = container.newBackgroundContext();
    std::size_t i = 0;
    context->batchInsert<store::AreaAgeDateCases>([&](store::AreaAgeDateCases &record) {
        if (i == records.size())
            return false;
        record = records[i++];
        return true;
    });
}

} // namespace tessaly::test
