#include "ui/updatemessage.h"

#include "import/errors.h"
#include "store/storeerror.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using tessaly::importer::DataUpdateError;
using tessaly::importer::EndpointError;
using tessaly::importer::HttpStatusError;
using tessaly::importer::TransportError;
using tessaly::importer::UpdateOutcome;

TEST(UpdateMessage, SaysWhatFailedAndThatNothingWasLost)
{
    const std::string kept = " Nothing already stored was lost.";
    const std::vector<std::pair<UpdateOutcome, std::string>> cases = {
        {{}, ""},
        {{nullptr, 0, true, 29}, "More case data is waiting: this update stopped after 29 pages."},
        {{std::make_exception_ptr(HttpStatusError(503, "http://x/v1/data")), 3},
         "The case service answered 503 on page 3." + kept},
        {{std::make_exception_ptr(HttpStatusError(404, "http://x/v1/data"))}, "The case service answered 404." + kept},
        {{std::make_exception_ptr(EndpointError("refused", "http://example.com"))},
         "The case service address in the settings is not usable: http://example.com. It must be an https "
         "address." +
             kept},
        {{std::make_exception_ptr(TransportError("reset")), 2},
         "The case service could not be reached, or stopped sending on page 2." + kept},
        {{std::make_exception_ptr(TransportError("reset"))},
         "The case service could not be reached, or stopped sending." + kept},
        {{std::make_exception_ptr(DataUpdateError::unexpectedColumnHeaders()), 1},
         "The case service sent something other than case data on page 1." + kept},
        {{std::make_exception_ptr(DataUpdateError::unexpectedValueCount()), 4},
         "The case service sent a row that could not be read on page 4." + kept},
        {{std::make_exception_ptr(tessaly::store::StoreError("The store is open read-only", "{}"))},
         "The update could not be written to the store: The store is open read-only." + kept},
        {{std::make_exception_ptr(tessaly::store::StoreError("disk full", "{}")), 7},
         "The update could not be written to the store on page 7: disk full." + kept},
        {{std::make_exception_ptr(std::runtime_error("odd")), 5}, "The update failed on page 5: odd." + kept},
        {{std::make_exception_ptr(42)}, "The update failed." + kept},
    };
    for (const auto &[outcome, message] : cases)
        EXPECT_EQ(tessaly::ui::updateMessage(outcome).toStdString(), message);
}

} // namespace
