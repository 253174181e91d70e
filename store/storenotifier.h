// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

namespace tessaly::store {

// Announcements about the whole store, sent on the thread that causes them. A functor connected
// without a context object (or with Qt::DirectConnection) runs there, before the sender goes on.
class StoreNotifier : public QObject {
    Q_OBJECT

Q_SIGNALS:
    // StoreHandle::reset() dropped what the tool context held: results read before are stale.
    void wasReset();
};

} // namespace tessaly::store
