#include "errors.h"

#include "printable.h"
#include "store/storeerror.h"

namespace tessaly::importer {

const char *DataUpdateError::what() const noexcept
{
    switch (m_kind) {
    case Kind::UnexpectedColumnHeaders:
        return "The imported data does not begin with the expected column headers "
               "(DataUpdateError.unexpectedColumnHeaders)";
    case Kind::UnexpectedValueCount:
        return "A row of the imported data does not hold the expected values "
               "(DataUpdateError.unexpectedValueCount)";
    }
    return "DataUpdateError";
}

std::string describe(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const store::StoreError &e) {
        return printableExcerpt(e.what(), describeMaxChars);
    } catch (const std::exception &e) {
        return printableExcerpt(e.what(), describeMaxChars);
    } catch (...) {
        return "Unknown error";
    }
}

} // namespace tessaly::importer
