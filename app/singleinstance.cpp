// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

namespace tessaly {

namespace {

const QByteArray kRaiseRequest = QByteArrayLiteral("raise\n");
constexpr int kAnswerTimeoutMs = 3000;

} // namespace

SingleInstance::SingleInstance(const std::filesystem::path &storeFile, QObject *parent)
    : QObject(parent), m_storeFile(storeFile)
{
    // The socket lives in a folder anyone may write (the system's temporary folder), so a peer is
    // only heard out when it runs as this user.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // The only request there is; anything else is ignored.
                if (peer->canReadLine() && peer->readLine(64) == kRaiseRequest) {
                    peer->write("ok\n");
                    peer->flush();
                    Q_EMIT raiseRequested();
                }
            });
        }
    });
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const std::filesystem::path &storeFile)
{
    const QByteArray path = QByteArray::fromStdString(std::filesystem::absolute(storeFile).lexically_normal().string());
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("tessaly-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

SingleInstance::Claim SingleInstance::claim()
{
    std::filesystem::path lockFile = m_storeFile;
    lockFile += ".lock";
    QDir().mkpath(QString::fromStdString(m_storeFile.parent_path().string()));
    m_lock = std::make_unique<QLockFile>(QString::fromStdString(lockFile.string()));
    // Only a lock whose process has ended is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const bool lockable = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (lockable)
            return askRunningInstanceToRaise() ? Claim::OtherRaised : Claim::OtherUnreached;
        // The lock cannot be written (a read-only folder, say): nobody else can hold it either,
        // and the store opens for viewing only.
        return Claim::Claimed;
    }
    const QString name = serverName(m_storeFile);
    // A socket left by an instance that was killed would refuse the name.
    QLocalServer::removeServer(name);
    m_server.listen(name);
    return Claim::Claimed;
}

bool SingleInstance::askRunningInstanceToRaise()
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_storeFile));
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return false;
    socket.write(kRaiseRequest);
    if (!socket.waitForBytesWritten(kAnswerTimeoutMs))
        return false;
    return socket.waitForReadyRead(kAnswerTimeoutMs) && socket.readLine(16) == "ok\n";
}

} // namespace tessaly
