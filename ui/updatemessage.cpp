#include "ui/updatemessage.h"

#include "import/errors.h"
#include "store/storeerror.h"

#include <QCoreApplication>

namespace tessaly::ui {

namespace {

QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("UpdateMessage", text, nullptr, n);
}

// Each failure has a sentence with the page it happened on and one without, for a failure before
// the first request; whole sentences translate better than pieces.
QString whatFailed(const importer::UpdateOutcome &outcome)
{
    const int page = outcome.failedPage;
    const bool onPage = page > 0;
    const auto withPage = [&](const char *withIt, const char *without) {
        return onPage ? tr(withIt).arg(page) : tr(without);
    };
    try {
        std::rethrow_exception(outcome.error);
    } catch (const importer::HttpStatusError &e) {
        return onPage ? tr("The case service answered %1 on page %2.").arg(e.status()).arg(page)
                      : tr("The case service answered %1.").arg(e.status());
    } catch (const importer::EndpointError &e) {
        return tr("The case service address in the settings is not usable: %1. It must be an https address.")
            .arg(QString::fromStdString(e.endpoint()));
    } catch (const importer::TransportError &) {
        return withPage("The case service could not be reached, or stopped sending on page %1.",
                        "The case service could not be reached, or stopped sending.");
    } catch (const importer::DataUpdateError &e) {
        if (e.kind() == importer::DataUpdateError::Kind::UnexpectedColumnHeaders)
            return withPage("The case service sent something other than case data on page %1.",
                            "The case service sent something other than case data.");
        return withPage("The case service sent a row that could not be read on page %1.",
                        "The case service sent a row that could not be read.");
    } catch (const store::StoreError &e) {
        const QString reason = QString::fromUtf8(e.what());
        return onPage ? tr("The update could not be written to the store on page %1: %2.").arg(page).arg(reason)
                      : tr("The update could not be written to the store: %1.").arg(reason);
    } catch (const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        return onPage ? tr("The update failed on page %1: %2.").arg(page).arg(reason)
                      : tr("The update failed: %1.").arg(reason);
    } catch (...) {
        return withPage("The update failed on page %1.", "The update failed.");
    }
}

} // namespace

QString updateMessage(const importer::UpdateOutcome &outcome)
{
    if (outcome.error)
        return tr("%1 Nothing already stored was lost.").arg(whatFailed(outcome));
    if (outcome.moreDataWaiting)
        return tr("More case data is waiting: this update stopped after %n pages.", outcome.pagesImported);
    return {};
}

} // namespace tessaly::ui
