// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <filesystem>
#include <optional>
#include <string>

class QQuickWindow;

namespace tessaly {

// Takes the first choice made in the recovery window, which calls moveAside() or quit().
class StoreRecovery : public QObject {
    Q_OBJECT
public:
    std::optional<bool> choice;

    Q_INVOKABLE void moveAside() { choose(true); }
    Q_INVOKABLE void quit() { choose(false); }

Q_SIGNALS:
    void chosen();

private:
    void choose(bool moveAside);
};

// Shows the window that offers to move the damaged store `file` aside, and waits for the user's
// choice: true to move it aside and start afresh, false to quit (also when the window is closed
// or the application is asked to quit).
bool askToMoveDamagedStoreAside(const std::filesystem::path &file, const std::string &reason);

// For tests: called with the recovery window once it is shown.
void setStoreRecoveryWindowHook(void (*hook)(QQuickWindow *window));

} // namespace tessaly
