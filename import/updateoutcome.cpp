/*
 * Turns the end of an update into the text shown to the user. A failure takes precedence over
 * waiting data, and an outcome with neither, a cancelled one included, gives an empty text. The
 * failure arrives as an exception_ptr, so it is rethrown to choose the sentence by its type.
 */
#include "updateoutcome.h"

#include "errors.h"
#include "store/storeerror.h"

namespace tessaly::importer {

namespace {

// Starts with a space so that callers can append it directly: 3 gives " on page 3", and 0 leaves
// the sentence without a page.
std::string onPage(int page)
{
    return page > 0 ? " on page " + std::to_string(page) : std::string();
}

// Needs a non-null outcome.error, which userMessage() checks first. The handlers are tried in
// order, so the specific types must stay above std::exception.
std::string whatFailed(const UpdateOutcome &outcome)
{
    const std::string page = onPage(outcome.failedPage);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const HttpStatusError &e) {
        return "The case service answered " + std::to_string(e.status()) + page + ".";
    } catch (const EndpointError &e) {
        return "The case service address in the settings is not usable: " + e.endpoint() +
               ". It must be an https address.";
    } catch (const TransportError &) {
        return "The case service could not be reached, or stopped sending" + page + ".";
    } catch (const DataUpdateError &e) {
        if (e.kind() == DataUpdateError::Kind::UnexpectedColumnHeaders)
            return "The case service sent something other than case data" + page + ".";
        return "The case service sent a row that could not be read" + page + ".";
    } catch (const store::StoreError &e) {
        return "The update could not be written to the store" + page + ": " + e.what() + ".";
    } catch (const std::exception &e) {
        return std::string("The update failed") + page + ": " + e.what() + ".";
    } catch (...) {
        return "The update failed" + page + ".";
    }
}

} // namespace

std::string userMessage(const UpdateOutcome &outcome)
{
    if (outcome.error)
        return whatFailed(outcome) + " Nothing already stored was lost.";
    if (outcome.moreDataWaiting)
        return "More case data is waiting: this update stopped after " + std::to_string(outcome.pagesImported) +
               " pages.";
    return {};
}

} // namespace tessaly::importer
