// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <string>

namespace tessaly::test {

struct ToolRun {
    int exitCode = -1; // -1 when the tool did not finish normally
    std::string out, err;
};

// Runs the built tessaly-export with `arguments` and collects its exit code and output.
inline ToolRun runExport(const QStringList &arguments)
{
    const QString binary = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TESSALY_BINARY_DIR")) +
                           QStringLiteral("/tools/export/tessaly-export");
    QProcess process;
    process.start(binary, arguments);
    ToolRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

} // namespace tessaly::test
