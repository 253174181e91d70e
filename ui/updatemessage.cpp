// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/updatemessage.h"

#include "import/endpoint.h"
#include "import/errors.h"
#include "import/printable.h"
#include "store/storeerror.h"

#include <QCoreApplication>

namespace tessaly::ui {

namespace {

// Turns the outcome of a case-data update into one translated text for the window. updateMessage
// decides between cancelled, failed, more data waiting and nothing to say; for a failure,
// whatFailed rethrows the stored exception and picks the sentence by its type. Refused addresses
// and transport failures are worded by endpointRefused and transportFailed, and free text taken
// from an error goes through shown before it enters a sentence. Nothing is kept between calls, and
// each sentence is looked up through tr under the same translation context.
QString tr(const char *text, int n = -1)
{
    // With n at its default of -1, translate leaves %n alone and picks no plural form; passing a
    // count of 0 or more does both.
    return QCoreApplication::translate("UpdateMessage", text, nullptr, n);
}

// A text from an error, fit for a label: on one line and not too long to lay out at once.
QString shown(std::string_view text, std::size_t maxChars = importer::describeMaxChars)
{
    return QString::fromStdString(importer::printableExcerpt(text, maxChars));
}

// Names the rule that the address broke, so the user can correct the setting. The address is cut
// to its own excerpt length instead of the default one of shown.
QString endpointRefused(const importer::EndpointError &e)
{
    using Problem = importer::EndpointError::Problem;
    const QString value = shown(e.endpoint(), importer::endpointExcerptChars);
    switch (e.problem()) {
    case Problem::NotOnlyAHost:
        return tr("The case service address in the settings is not usable: %1. It must be only a scheme, a host "
                  "and optionally a port, such as https://api.coronavirus.data.gov.uk.")
            .arg(value);
    case Problem::ControlCharacters:
        return tr("The case service address in the settings is not usable: %1. It must not hold line breaks or "
                  "other control characters.")
            .arg(value);
    case Problem::TooLong:
        return tr("The case service address in the settings is not usable: %1. It is longer than %2 characters.")
            .arg(value)
            .arg(importer::maxEndpointLength);
    // These three share the sentence after the switch, since an https address answers each of
    // them. Listing them instead of using a default lets a compiler that warns about unhandled
    // enumerators point out a new problem here.
    case Problem::NotAUrl:
    case Problem::Insecure:
    case Problem::UnsupportedScheme:
        break;
    }
    return tr("The case service address in the settings is not usable: %1. It must be an https address.").arg(value);
}

// Why the case service could not be reached, or stopped sending, in plain words.
QString transportFailed(importer::TransportError::Cause cause, int page)
{
    using Cause = importer::TransportError::Cause;
    // Page numbers start at 1 here, so 0 or less selects the sentence without a page: page 3 gives
    // "on page 3", page 0 leaves the page out. The first text must hold %1 and the second must
    // not.
    const auto withPage = [&](const char *withIt, const char *without) {
        return page > 0 ? tr(withIt).arg(page) : tr(without);
    };
    switch (cause) {
    case Cause::CertificateNotTrusted:
        return withPage("The case service could not be reached on page %1: its certificate is not trusted.",
                        "The case service could not be reached: its certificate is not trusted.");
    case Cause::SecureConnectionFailed:
        return withPage("The case service could not be reached on page %1: no secure connection could be set up.",
                        "The case service could not be reached: no secure connection could be set up.");
    case Cause::NameNotFound:
        return withPage("The case service could not be reached on page %1: its host name was not found.",
                        "The case service could not be reached: its host name was not found.");
    case Cause::ConnectionRefused:
        return withPage("The case service could not be reached on page %1: the connection was refused.",
                        "The case service could not be reached: the connection was refused.");
    case Cause::CouldNotConnect:
        return withPage("The case service could not be reached on page %1: no connection could be made.",
                        "The case service could not be reached: no connection could be made.");
    case Cause::TimedOut:
        return withPage("The case service did not answer in time on page %1.",
                        "The case service did not answer in time.");
    case Cause::StoppedSending:
        return withPage("The case service stopped sending on page %1.", "The case service stopped sending.");
    case Cause::BrokeOff:
        return withPage("The connection to the case service broke off on page %1.",
                        "The connection to the case service broke off.");
    // These causes have no wording of their own and get the general sentence below, which leaves
    // open whether the service was reached at all.
    case Cause::Other:
    case Cause::Stopped:
    case Cause::Endpoint:
    case Cause::Status:
        break;
    }
    return withPage("The case service could not be reached, or stopped sending on page %1.",
                    "The case service could not be reached, or stopped sending.");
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
        // Rethrowing is the way to get at the concrete type behind an exception_ptr. The pointer
        // must not be null, which updateMessage checks before it calls. Handlers are tried from
        // top to bottom, so a derived exception type has to stay above its base, and
        // std::exception below the specific ones.
        std::rethrow_exception(outcome.error);
    } catch (const importer::HttpStatusError &e) {
        // Status 503 on page 4 gives "The case service answered 503 on page 4."; with no page it
        // is "The case service answered 503."
        return onPage ? tr("The case service answered %1 on page %2.").arg(e.status()).arg(page)
                      : tr("The case service answered %1.").arg(e.status());
    } catch (const importer::EndpointError &e) {
        // No page is passed on: the fault lies in the configured address, whichever page was due.
        return endpointRefused(e);
    } catch (const importer::TransportError &e) {
        return transportFailed(e.cause(), page);
    } catch (const importer::DataUpdateError &e) {
        // Wrong headers mean that the answer as a whole is not case data, so no line or value is
        // quoted.
        if (e.kind() == importer::DataUpdateError::Kind::UnexpectedColumnHeaders)
            return withPage("The case service sent something other than case data on page %1.",
                            "The case service sent something other than case data.");
        if (e.kind() == importer::DataUpdateError::Kind::UnexpectedDate && e.line() > 0 && onPage)
            return tr("The case service sent the date \"%1\" on line %2 of page %3, which is not a date up to "
                      "tomorrow.")
                .arg(shown(e.value()))
                .arg(e.line())
                .arg(page);
        // Same conditions as for the date. The upper limit quoted is the largest signed 32-bit
        // integer.
        if (e.kind() == importer::DataUpdateError::Kind::UnexpectedCount && e.line() > 0 && onPage)
            return tr("The case service sent the case count \"%1\" on line %2 of page %3, which is not a whole "
                      "number from 0 to 2147483647.")
                .arg(shown(e.value()))
                .arg(e.line())
                .arg(page);
        return withPage("The case service sent a row that could not be read on page %1.",
                        "The case service sent a row that could not be read.");
    } catch (const store::StoreError &e) {
        const QString reason = shown(e.what());
        // The page is filled in first and the reason last, so a percent sign followed by a digit
        // in the reason is not taken for a placeholder.
        return onPage ? tr("The update could not be written to the store on page %1: %2.").arg(page).arg(reason)
                      : tr("The update could not be written to the store: %1.").arg(reason);
    } catch (const std::exception &e) {
        const QString reason = shown(e.what());
        return onPage ? tr("The update failed on page %1: %2.").arg(page).arg(reason)
                      : tr("The update failed: %1.").arg(reason);
    } catch (...) {
        // Something not derived from std::exception offers no text to quote, so only the page can
        // be told.
        return withPage("The update failed on page %1.", "The update failed.");
    }
}

} // namespace

QString updateMessage(const importer::UpdateOutcome &outcome)
{
    // Checked before the error, so an outcome that carries both is reported as cancelled.
    if (outcome.cancelled)
        return tr("Update cancelled. The case data stored before it was cancelled is kept.");
    // The sentences of whatFailed end with a full stop, so this one can follow directly: "The case
    // service answered 503 on page 4. Nothing already stored was lost."
    if (outcome.error)
        return tr("%1 Nothing already stored was lost.").arg(whatFailed(outcome));
    // pagesImported goes in as the count, which fills %n and lets a translation choose its plural
    // form.
    if (outcome.moreDataWaiting)
        return tr("More case data is waiting: this update stopped after %n pages.", outcome.pagesImported);
    return {};
}

} // namespace tessaly::ui
