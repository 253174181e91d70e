// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/updatemessage.h"
#include "ui/updatestatus.h"

#include "import/dataupdater.h"
#include "import/errors.h"
#include "store/container.h"
#include "store/storeerror.h"
#include "support/testsupport.h"
#include "tools/sampleservice/sampleservice.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <optional>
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
using Cause = TransportError::Cause;
using Problem = EndpointError::Problem;

// Builds the outcome of a cancelled update, setting the fields by name and leaving the error
// empty. The page is set too, so the table below can check that a cancelled update's message names
// no page.
UpdateOutcome cancelledOn(int page)
{
    UpdateOutcome outcome;
    outcome.failedPage = page;
    outcome.cancelled = true;
    return outcome;
}

// Each entry pairs an outcome with the whole text expected for it, so a change of wording in
// updateMessage has to be made here as well.
TEST(UpdateMessage, SaysWhatFailedAndThatNothingWasLost)
{
    // Starts with a space because it is appended straight after a finished sentence. The entries
    // holding an exception end with it; the empty outcome, the one stopped at its limit and the
    // cancelled one do not.
    const std::string kept = " Nothing already stored was lost.";
    const std::string settingsStart = "The case service address in the settings is not usable: ";
    const std::string longValue = "https://" + std::string(1000000, 'a');
    // An entry that gives only the exception leaves the page at its default, and the expected text
    // then has no "on page" part. The last entry throws an int, which carries no text to quote, so
    // its message ends after "The update failed."
    const std::vector<std::pair<UpdateOutcome, std::string>> cases = {
        {{}, ""},
        {{nullptr, 0, true, 29}, "More case data is waiting: this update stopped after 29 pages."},
        {cancelledOn(2), "Update cancelled. The case data stored before it was cancelled is kept."},
        {{std::make_exception_ptr(HttpStatusError(503, "http://x/v1/data")), 3},
         "The case service answered 503 on page 3." + kept},
        {{std::make_exception_ptr(HttpStatusError(404, "http://x/v1/data"))}, "The case service answered 404." + kept},
        {{std::make_exception_ptr(EndpointError("refused", "http://example.com"))},
         "The case service address in the settings is not usable: http://example.com. It must be an https "
         "address." +
             kept},
        // The value as set, cut short and kept on one line.
        {{std::make_exception_ptr(EndpointError("refused", "http://127.0.0.1:8080/v1#x", Problem::NotOnlyAHost))},
         settingsStart +
             "http://127.0.0.1:8080/v1#x. It must be only a scheme, a host and optionally a port, such as "
             "https://api.coronavirus.data.gov.uk." +
             kept},
        {{std::make_exception_ptr(EndpointError("refused", "https://x.org\r\nHost: y", Problem::ControlCharacters))},
         settingsStart + "https://x.org\\r\\nHost: y. It must not hold line breaks or other control characters." +
             kept},
        {{std::make_exception_ptr(EndpointError("refused", longValue, Problem::TooLong))},
         settingsStart + longValue.substr(0, 60) + "…. It is longer than 2048 characters." + kept},
        {{std::make_exception_ptr(TransportError("reset")), 2},
         "The case service could not be reached, or stopped sending on page 2." + kept},
        {{std::make_exception_ptr(TransportError("reset"))},
         "The case service could not be reached, or stopped sending." + kept},
        {{std::make_exception_ptr(TransportError("slow", Cause::StoppedSending)), 3},
         "The case service stopped sending on page 3." + kept},
        {{std::make_exception_ptr(TransportError("no answer", Cause::TimedOut)), 1},
         "The case service did not answer in time on page 1." + kept},
        {{std::make_exception_ptr(TransportError("partial", Cause::BrokeOff)), 2},
         "The connection to the case service broke off on page 2." + kept},
        {{std::make_exception_ptr(TransportError("tls", Cause::SecureConnectionFailed)), 1},
         "The case service could not be reached on page 1: no secure connection could be set up." + kept},
        {{std::make_exception_ptr(TransportError("no route", Cause::CouldNotConnect))},
         "The case service could not be reached: no connection could be made." + kept},
        {{std::make_exception_ptr(DataUpdateError::unexpectedColumnHeaders()), 1},
         "The case service sent something other than case data on page 1." + kept},
        {{std::make_exception_ptr(DataUpdateError::unexpectedValueCount()), 4},
         "The case service sent a row that could not be read on page 4." + kept},
        {{std::make_exception_ptr(DataUpdateError::unexpectedDate("9999-12-31", 2)), 1},
         "The case service sent the date \"9999-12-31\" on line 2 of page 1, which is not a date up to tomorrow." +
             kept},
        {{std::make_exception_ptr(DataUpdateError::unexpectedCount("-5", 40213)), 3},
         "The case service sent the case count \"-5\" on line 40213 of page 3, which is not a whole number from 0 "
         "to 2147483647." +
             kept},
        {{std::make_exception_ptr(tessaly::store::StoreError("The store is open read-only", "{}"))},
         "The update could not be written to the store: The store is open read-only." + kept},
        {{std::make_exception_ptr(tessaly::store::StoreError("disk full", "{}")), 7},
         "The update could not be written to the store on page 7: disk full." + kept},
        {{std::make_exception_ptr(std::runtime_error("odd")), 5}, "The update failed on page 5: odd." + kept},
        {{std::make_exception_ptr(std::runtime_error("two\nlines")), 5},
         "The update failed on page 5: two\\nlines." + kept},
        {{std::make_exception_ptr(42)}, "The update failed." + kept},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every wrong message.
    for (const auto &[outcome, message] : cases)
        EXPECT_EQ(tessaly::ui::updateMessage(outcome).toStdString(), message);
}

// A certificate for 127.0.0.1 that signs itself, and its key, as PEM files.
void writeSelfSignedCertificate(const std::string &certificateFile, const std::string &keyFile)
{
    // The key and the certificate are held by smart pointers because a failing ASSERT below
    // returns from the function at once, and they must be freed then too.
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
    ASSERT_TRUE(key && certificate);
    X509 *cert = certificate.get();
    // X.509 counts versions from zero, so 2 means version 3, the one that allows extensions such
    // as the alternative name added below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago until a day from now, so the unknown issuer stays the reason for
    // refusal and not the dates.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key.get());
    // This pointer belongs to the certificate: entries added through it change the subject in
    // place, and it must not be freed here.
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject being the same name is what makes the certificate self-issued. The call
    // copies the name, so it has to come after the CN entry was added.
    X509_set_issuer_name(cert, name);
    // The address matches: only the issuer is unknown.
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject, in keeping with its signing itself.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION *altName = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    ASSERT_NE(altName, nullptr);
    // X509_add_ext stores a copy, so the extension made above is still ours and is freed on the
    // next line.
    X509_add_ext(cert, altName, -1);
    X509_EXTENSION_free(altName);
    // Signing comes last because the signature covers the fields set above; a later change would
    // make it invalid. X509_sign returns the signature's length, or 0 on failure.
    ASSERT_GT(X509_sign(cert, key.get(), EVP_sha256()), 0);

    FILE *out = std::fopen(keyFile.c_str(), "w");
    ASSERT_NE(out, nullptr);
    // No cipher and no passphrase are given, so the key is written unencrypted and can be loaded
    // without a prompt. The result is kept and asserted only at the end, so that the file is
    // closed first.
    const bool keyWritten = PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(out);
    out = std::fopen(certificateFile.c_str(), "w");
    ASSERT_NE(out, nullptr);
    const bool certificateWritten = PEM_write_X509(out, cert) == 1;
    std::fclose(out);
    ASSERT_TRUE(keyWritten && certificateWritten);
}

// Over real connections the window says why the service could not be reached, and the technical
// detail (the log's line) says what the connection found.
TEST(UpdateMessage, NamesWhyTheServiceCouldNotBeReached)
{
    using tessaly::sampleservice::Fault;
    using tessaly::sampleservice::SampleService;
    using tessaly::sampleservice::ServiceOptions;
    // Declared first and so destroyed last, after the store and the services that use files in it.
    tessaly::test::TempStoreDir dir;
    ServiceOptions options;
    options.world = {.seed = 7, .firstDate = "2021-07-20", .lastDate = "2021-08-04", .areaCount = 6};
    SampleService answers503(options);
    answers503.setFaults({Fault{Fault::Kind::Status, 0, 503}});
    answers503.start();
    // The certificate paths are added to the options only after the first service has started, so
    // only the second one is built with them.
    options.tlsCertificateFile = (dir.path() / "certificate.pem").string();
    options.tlsKeyFile = (dir.path() / "key.pem").string();
    // A failing ASSERT inside the helper ends just the helper. This wrapper ends the test as well,
    // before a service is started on missing or incomplete files.
    ASSERT_NO_FATAL_FAILURE(writeSelfSignedCertificate(options.tlsCertificateFile, options.tlsKeyFile));
    SampleService selfSigned(options);
    selfSigned.start();

    const std::string kept = " Nothing already stored was lost.";
    struct Case {
        const char *name;
        std::string endpoint;
        // Without the closing sentence about stored data, which is added when comparing.
        std::string message;
        std::string detail; // part of the technical detail
    };
    // Filled in after both services have started, since their endpoints are read here. The
    // top-level domain "invalid" is reserved and never resolves, so the second case needs no
    // outside host.
    const std::vector<Case> cases = {
        {"connection refused", "http://127.0.0.1:1",
         "The case service could not be reached on page 1: the connection was refused.", "Failed to connect"},
        {"unknown host", "https://tessaly-test.invalid",
         "The case service could not be reached on page 1: its host name was not found.", "resolve host"},
        {"self-signed certificate", selfSigned.endpoint(),
         "The case service could not be reached on page 1: its certificate is not trusted.", "certificate"},
        {"status 503", answers503.endpoint(), "The case service answered 503 on page 1.",
         "The case service answered 503 for " + answers503.endpoint() + "/v1/data?format=csv"},
    };
    // One store serves all the cases; each of them is expected to fail on page 1.
    const tessaly::store::StoreHandle store(tessaly::store::Container::open(dir.file()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tessaly::importer::DataUpdaterOptions updaterOptions;
        updaterOptions.settingsFile = QString::fromStdString((dir.path() / "settings.ini").string());
        tessaly::importer::DataUpdater updater(store, updaterOptions);
        updater.setCaseDataEndpoint(c.endpoint);
        // Stays empty until the callback has run, which is how the wait below can tell a finished
        // update from a running one.
        std::optional<UpdateOutcome> outcome;
        updater.startUpdate([&](const UpdateOutcome &o) { outcome = o; });
        // ASSERT rather than EXPECT here and on the next line, because the checks after them read
        // the outcome and its error.
        ASSERT_TRUE(tessaly::test::waitFor([&] { return outcome.has_value(); }, 120000));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(tessaly::ui::updateMessage(*outcome).toStdString(), c.message + kept);
        const std::string detail = tessaly::importer::describe(outcome->error);
        // Only a part is looked for, as the rest of a connection error's wording comes from the
        // network library. The full detail is printed on a mismatch.
        EXPECT_NE(detail.find(c.detail), std::string::npos) << detail;
    }
}

} // namespace

namespace {

using tessaly::importer::DownloadProgress;

// The download's progress in words, and the share done only where its end is known: the pages
// come newest first and go back to the newest date stored before.
TEST(DownloadProgressText, SaysWhatIsKnownAndNoMore)
{
    // Keeps the current default locale. The expected texts group digits the British way, as in
    // "14,208", so the test must not depend on the machine's locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    struct Case {
        const char *name;
        // In order: the page, the rows received, the newest and the oldest date received, and the
        // newest date stored before the update.
        DownloadProgress progress;
        const char *text;
        double fraction; // -1: not known
    };
    // The share is the days received over the days wanted. With 2021-07-25 stored and 2021-08-04
    // the newest, ten days are wanted: reaching back to 2021-08-03 gives 2 of 10, or 0.2, and
    // reaching 2021-07-26 gives 10 of 10. Going back to 2021-07-20 would be 16 of 10 and is held
    // at 1. With the newest date equal to the stored one no days are wanted, so the share is
    // unknown and not a division by zero.
    const Case cases[] = {
        {"before the first page is asked for", {}, "Asking the service for case data…", -1},
        {"page 1 asked, nothing yet", {1, 0, {}, {}, {}}, "Waiting for page 1…", -1},
        {"one row", {1, 1, "2021-08-04", "2021-08-04", {}}, "Page 1 · 1 row · 2021-08-04", -1},
        {"first download part way",
         {3, 14208, "2021-08-04", "2021-05-04", {}},
         "Page 3 · 14,208 rows · 2021-08-04 back to 2021-05-04",
         -1},
        {"later page, still waiting for its rows",
         {4, 18000, "2021-08-04", "2021-04-20", {}},
         "Page 4 · 18,000 rows · 2021-08-04 back to 2021-04-20",
         -1},
        {"an update with a stored date, nothing received", {1, 0, {}, {}, "2021-07-25"}, "Waiting for page 1…", 0},
        // Ten days after the stored date: the newest two reached.
        {"an update part way",
         {1, 630, "2021-08-04", "2021-08-03", "2021-07-25"},
         "Page 1 · 630 rows · 2021-08-04 back to 2021-08-03",
         0.2},
        {"an update at its end",
         {2, 3150, "2021-08-04", "2021-07-26", "2021-07-25"},
         "Page 2 · 3,150 rows · 2021-08-04 back to 2021-07-26",
         1.0},
        {"rows older than the stored date count as the end",
         {2, 3465, "2021-08-04", "2021-07-20", "2021-07-25"},
         "Page 2 · 3,465 rows · 2021-08-04 back to 2021-07-20",
         1.0},
        {"nothing newer than the stored date",
         {1, 10, "2021-07-25", "2021-07-25", "2021-07-25"},
         "Page 1 · 10 rows · 2021-07-25",
         -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The literals hold a middle dot and an ellipsis, hence the conversion from UTF-8.
        EXPECT_EQ(tessaly::ui::downloadProgressText(c.progress), QString::fromUtf8(c.text));
        EXPECT_NEAR(tessaly::ui::downloadProgressFraction(c.progress), c.fraction, 1e-9);
    }
    // The default locale is shared by the whole process, so it is put back for later tests. The
    // loop uses only EXPECT checks, so a mismatch does not skip this line.
    QLocale::setDefault(before);
}

} // namespace
