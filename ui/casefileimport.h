// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <exception>

namespace tessaly::importer {
struct FileImportOutcome;
}

namespace tessaly::ui {

class AppServices;

// A byte count for people: "512 bytes", "12.3 MB", in the locale's decimal units.
QString byteSizeText(qint64 bytes);
// What the window says after a file import: how many rows came from which files, that it was
// cancelled, or where it stopped and why; empty for an import of no files.
QString fileImportMessage(const importer::FileImportOutcome &outcome);

// Imports files from the window: saved case data (from the file dialog or dropped on the window),
// and population files. Shows the running import's file and bytes, cancels it, and keeps what the
// last import left to say. Lives on the main thread; the imports run on the importer's threads.
class CaseFileImport : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // A case-data import started here is running.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // A population file is being loaded (or the bundled one restored).
    Q_PROPERTY(bool populationBusy READ populationBusy NOTIFY populationBusyChanged)
    // The file being read, "file i of n" beside it when there are several.
    Q_PROPERTY(QString fileText READ fileText NOTIFY fileProgressChanged)
    // "12.3 MB of 40.1 MB".
    Q_PROPERTY(QString bytesText READ bytesText NOTIFY fileProgressChanged)
    Q_PROPERTY(double bytesRead READ bytesRead NOTIFY fileProgressChanged)
    Q_PROPERTY(double bytesTotal READ bytesTotal NOTIFY fileProgressChanged)
    // What the last import or population change left to say; empty once dismissed.
    // Where the file dialogs open at first: the user's home folder, not the folder the app was
    // started from.
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY messageChanged)

public:
    explicit CaseFileImport(QObject *parent = nullptr);
    explicit CaseFileImport(AppServices &services, QObject *parent = nullptr);

    bool running() const { return m_running; }
    bool populationBusy() const { return m_populationBusy; }
    QString fileText() const;
    QString bytesText() const;
    double bytesRead() const;
    double bytesTotal() const;
    QString message() const { return m_message; }
    bool failed() const { return m_failed; }

    // Whether `urls` can be imported: one or more, every one a local file.
    static QUrl startFolder();
    Q_INVOKABLE static bool acceptsUrls(const QList<QUrl> &urls);
    // Imports the case data of the local files `urls`, in order. Refused (returning false, with a
    // message) for anything but local files, and while an update or another import runs.
    Q_INVOKABLE bool importFiles(const QList<QUrl> &urls);
    // Cancels the running case-data import; the rows it committed stay.
    Q_INVOKABLE void cancel();
    // Replaces the population with the one in the local file `url`.
    Q_INVOKABLE bool loadPopulation(const QUrl &url);
    // Goes back to the population bundled with the application.
    Q_INVOKABLE bool useBundledPopulation();
    Q_INVOKABLE void dismissMessage();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void runningChanged();
    void populationBusyChanged();
    void fileProgressChanged();
    void messageChanged();
    // The case-data import has ended; the store holds what it committed.
    void importFinished(bool succeeded);
    // A population change has ended; `changed` says whether the population is another now.
    void populationFinished(bool changed);

private:
    void start(AppServices &services);
    void setMessage(const QString &text, bool failed);
    void finishPopulation(std::exception_ptr error, const QString &success);
    void setPopulationBusy(bool busy);

    AppServices *m_services = nullptr;
    bool m_running = false;
    bool m_populationBusy = false;
    QString m_message;
    bool m_failed = false;
};

} // namespace tessaly::ui
