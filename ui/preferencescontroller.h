// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tessaly::ui {

class AppServices;

// Why `text` cannot be the case service address, in a sentence for the field's note; empty when it
// can. An empty text stands for the default address and is fine.
QString endpointProblem(const QString &text);

// The state behind the Preferences dialog: the case service address being edited (checked as it is
// typed, saved to "caseDataEndpoint" on save()), a test of that address that asks the service for one
// page, and which population the rates use. Main thread only; the test runs on a thread of its own,
// which the destructor stops and joins.
class PreferencesController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString endpoint READ endpoint WRITE setEndpoint NOTIFY endpointChanged)
    Q_PROPERTY(QString defaultEndpoint READ defaultEndpoint CONSTANT)
    // Why the address cannot be used; empty while it can.
    Q_PROPERTY(QString endpointProblem READ endpointProblem NOTIFY endpointChanged)
    Q_PROPERTY(bool endpointValid READ endpointValid NOTIFY endpointChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY testChanged)
    // What the last test found, in a sentence; empty before a test and after the address changed.
    Q_PROPERTY(QString testResult READ testResult NOTIFY testChanged)
    Q_PROPERTY(bool testFailed READ testFailed NOTIFY testChanged)
    // The population the rates use: the bundled one, or the loaded file's name and date.
    Q_PROPERTY(QString populationInUse READ populationInUse NOTIFY populationInUseChanged)
    // The keys that open the Preferences: Ctrl+, and the platform's own, once each.
    Q_PROPERTY(QVariantList shortcuts READ shortcuts CONSTANT)
    // How long a test may take before it is given up, in milliseconds.
    Q_PROPERTY(int testTimeLimit READ testTimeLimit WRITE setTestTimeLimit NOTIFY testTimeLimitChanged)

public:
    explicit PreferencesController(QObject *parent = nullptr);
    explicit PreferencesController(AppServices &services, QObject *parent = nullptr);
    ~PreferencesController() override;

    QString endpoint() const { return m_endpoint; }
    void setEndpoint(const QString &text);
    QString defaultEndpoint() const;
    QString endpointProblem() const { return m_problem; }
    bool endpointValid() const { return m_problem.isEmpty(); }
    bool testing() const { return m_testing; }
    QString testResult() const { return m_testResult; }
    bool testFailed() const { return m_testFailed; }
    QString populationInUse() const { return m_population; }
    int testTimeLimit() const { return m_testTimeLimit; }
    static QVariantList shortcuts();
    void setTestTimeLimit(int milliseconds);

    // Reads the saved address and the population in use again, and forgets the last test: the
    // dialog calls it each time it opens.
    Q_INVOKABLE void load();
    // Writes the address to "caseDataEndpoint" (the default for an empty field); returns false and
    // writes nothing while the address cannot be used.
    Q_INVOKABLE bool save();
    // Asks the service at the address in the field for its first page; the answer arrives in
    // testResult. Does nothing while the address cannot be used or a test runs.
    Q_INVOKABLE void test();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void endpointChanged();
    void testChanged();
    void populationInUseChanged();
    void testTimeLimitChanged();
    // A test has ended; its answer is in testResult.
    void testFinished();

private:
    struct TestRun;
    void finishTest(int run, const QString &result, bool failed);
    void setTestState(bool testing, const QString &result, bool failed);
    void refreshPopulation();

    AppServices *m_services = nullptr;
    QString m_endpoint;
    QString m_problem;
    bool m_testing = false;
    QString m_testResult;
    bool m_testFailed = false;
    QString m_population;
    int m_testTimeLimit = 20000;
    int m_testRun = 0;
    std::unique_ptr<TestRun> m_test;
};

} // namespace tessaly::ui
