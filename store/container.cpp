// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "container.h"

#include "connection.h"
#include "schema.h"

#include <QStandardPaths>

#include <sqlite3.h>

#include <map>
#include <system_error>

namespace tessaly::store {

namespace {

// Opens or creates the SQLite store, brings its tables to the current layout, and hands out
// connections and contexts over it. Opening settles the journal mode, migrates and only then gives
// the connection to the tool context; the import state, index and checkpoint methods each open a
// short-lived connection of their own. Writers in this process queue by ticket for a write turn
// before they begin a transaction. Damage and commits flow the other way: connections and contexts
// report to the container, which copies its observer list under a lock and calls the observers
// after letting the lock go.
const char *const kHasImportStateSql =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'CasesImportState'";
// One row per value: newestCasesDate, continuationPage, continuationDate, continuationAfter, and
// keptInSettings while the state of a store of an earlier version is still in the settings.
const char *const kCreateImportStateSql = "CREATE TABLE CasesImportState (\n"
                                          "    key TEXT NOT NULL PRIMARY KEY,\n"
                                          "    value TEXT NOT NULL\n"
                                          ") WITHOUT ROWID";

} // namespace

std::filesystem::path Container::defaultLocation()
{
    // Qt builds this folder from the organisation and application names, so the result depends on
    // their being set before the call. The folder may not exist yet; open() creates it for a
    // read-write store.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::filesystem::path(folder.toStdString()) / "Tessaly.sqlite";
}

std::shared_ptr<Container> Container::open(const std::filesystem::path &file, OpenMode mode)
{
    if (mode == OpenMode::ReadWrite) {
        std::error_code ec;
        const auto folder = file.parent_path();
        // A bare file name such as "store.sqlite" has an empty parent path and so no folder to
        // create.
        if (!folder.empty()) {
            std::filesystem::create_directories(folder, ec);
            if (ec || !std::filesystem::is_directory(folder))
                throw StoreError("The store's folder could not be created: " +
                                     (ec ? ec.message() : std::string("it exists and is not a folder")),
                                 "{path: " + folder.string() + "}", ec.value());
        }
    } else if (!std::filesystem::exists(file)) {
        throw StoreError("There is no store at " + file.string(), "{path: " + file.string() + "}");
    }

    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<Container> container(new Container(file, mode));
    std::unique_ptr<Connection> first;
    try {
        first = container->openConnection();
        // SQLite puts off reading the file until a statement needs it. This read brings a
        // shared-memory failure to light inside the try, where the immutable retry can still
        // answer it.
        if (mode == OpenMode::ReadOnly)
            first->exec("SELECT count(*) FROM sqlite_master");
    } catch (const StoreError &error) {
        // A store in WAL mode needs its shared-memory file, which a read-only folder or disk cannot
        // hold; nobody can write the store there either, so it is read as an immutable file.
        const int primary = error.code() & 0xff;
        // The low byte of an extended result code is its primary code: 1288
        // (SQLITE_READONLY_CANTINIT) & 0xff gives 8, SQLITE_READONLY. Without the mask the
        // extended forms would miss the retry.
        if (mode == OpenMode::ReadWrite || (primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY))
            throw;
        // Closes the failed connection before the file is opened again. The flag must be set
        // before openConnection(), which reads it, and it stays set for the connections opened
        // later.
        first.reset();
        container->m_immutable = true;
        first = container->openConnection();
    }
    if (mode == OpenMode::ReadWrite) {
        // SQLite cannot switch to WAL inside a transaction, so this comes before migrate(), which
        // begins one. The mode is recorded in the file, so connections opened later need not set
        // it again.
        first->exec("PRAGMA journal_mode = WAL");
        container->migrate(*first);
    } else {
        // Touch the schema so that a file that is not a store fails here, not at the first fetch.
        first->exec("SELECT count(*) FROM sqlite_master");
    }
    // The tool context takes over the connection that ran the migration, so no context exists
    // before the tables are current.
    container->m_toolContext.reset(new Context(*container, std::move(first)));
    return container;
}

void Container::migrate(Connection &connection)
{
    // Once, in place and in one transaction: a kill part way leaves the store as it was.
    connection.exec("BEGIN IMMEDIATE");
    try {
        // Returns the first column of the first row, or 0 when there is no row. The statement is
        // reset before the result is judged, so no open read gets in the way of the schema changes
        // that follow.
        const auto single = [&](const char *sql) {
            sqlite3_stmt *statement = connection.prepare(sql);
            const int rc = sqlite3_step(statement);
            const long long value = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
            sqlite3_reset(statement);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                connection.fail(std::string("running \"") + sql + "\"", rc);
            return value;
        };
        // Read only after BEGIN IMMEDIATE has taken the write lock: of two processes opening the
        // same old store, the second waits or fails there and cannot act on a version the first is
        // about to change.
        const long long version = single("PRAGMA user_version");
        // Must be known before the table is created below, because its absence is what marks a new
        // store or one written by an earlier version.
        const bool hadImportState = single(kHasImportStateSql) != 0;
        if (version < schema::kLayoutVersion) {
            // A brand-new file also reports user_version 0, so the case table tells a store that
            // needs converting from an empty file that only needs its tables created.
            if (single("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'AreaAgeDateCases'"))
                connection.exec(schema::migrationFromLayout0().c_str());
            connection.exec(schema::createStatements().c_str());
            connection.exec(("PRAGMA user_version = " + std::to_string(schema::kLayoutVersion)).c_str());
        } else if (version > schema::kLayoutVersion) {
            throw StoreError("The store was written by a newer version of Tessaly (layout " + std::to_string(version) +
                                 ")",
                             "{path: " + m_path.string() + ", layout: " + std::to_string(version) + "}");
        } else {
            connection.exec(schema::createStatements().c_str());
        }
        if (!hadImportState) {
            connection.exec(kCreateImportStateSql);
            // Case rows without a state of their own were written by an earlier version, which kept
            // the state in the settings; a store without case rows starts from the beginning.
            if (single("SELECT EXISTS (SELECT 1 FROM AreaAgeDateCases)"))
                connection.exec("INSERT INTO CasesImportState (key, value) VALUES ('keptInSettings', '1')");
        }
        connection.exec("COMMIT");
    } catch (...) {
        // Called directly, with its result ignored, so that the original error is the one passed
        // on. SQLite ends the transaction by itself after some errors, and ROLLBACK then fails
        // harmlessly.
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

ImportState Container::importState() const
{
    auto connection = openConnection();
    ImportState state;
    sqlite3_stmt *exists = connection->prepare(kHasImportStateSql);
    int rc = sqlite3_step(exists);
    if (rc != SQLITE_ROW)
        connection->fail("reading the import state", rc);
    const bool hasTable = sqlite3_column_int(exists, 0) != 0;
    sqlite3_reset(exists);
    if (!hasTable) {
        // A store of an earlier version opened for viewing only: its state is in the settings.
        state.keptInSettings = true;
        return state;
    }
    std::map<std::string, std::string> values;
    sqlite3_stmt *select = connection->prepare("SELECT key, value FROM CasesImportState");
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        // The text is fetched before its byte count, the order SQLite asks for, since fetching may
        // convert the value. A NULL column gives an empty string, and the explicit length keeps
        // embedded zero bytes.
        const auto text = [&](int column) {
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(select, column));
            return std::string(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(select, column)));
        };
        values[text(0)] = text(1);
    }
    sqlite3_reset(select);
    if (rc != SQLITE_DONE)
        connection->fail("reading the import state", rc);

    const auto value = [&](const char *key) -> std::optional<std::string> {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    state.keptInSettings = value("keptInSettings").has_value();
    state.newestCasesDate = value("newestCasesDate");
    // The page row decides whether there is a continuation at all; a missing date or "after" row
    // merely leaves that field empty.
    if (const auto page = value("continuationPage")) {
        Continuation c;
        // Text that std::stoi cannot read, or a number too large for int, becomes page 0 and does
        // not make the whole state unreadable.
        try {
            c.nextPage = std::stoi(*page);
        } catch (const std::exception &) {
            c.nextPage = 0;
        }
        c.newestDate = value("continuationDate").value_or(std::string());
        c.after = value("continuationAfter").value_or(std::string());
        state.continuation = c;
    }
    return state;
}

void Container::setImportState(const ImportState &state)
{
    if (isReadOnly())
        throw StoreError("The store is open read-only", "{path: " + m_path.string() + "}");
    auto connection = openConnection();
    // The turn is taken before BEGIN IMMEDIATE, so that writers of this process wait in line here
    // and do not compete for SQLite's write lock.
    const WriteTurn turn = takeWriteTurn();
    connection->exec("BEGIN IMMEDIATE");
    try {
        // Clearing every row first lets an unset optional mean "no row". It also removes
        // keptInSettings, so the next importState() reports it as false.
        connection->exec("DELETE FROM CasesImportState");
        sqlite3_stmt *insert = connection->prepare("INSERT INTO CasesImportState (key, value) VALUES (?1, ?2)");
        const auto put = [&](const char *key, const std::string &value) {
            sqlite3_reset(insert);
            sqlite3_bind_text(insert, 1, key, -1, SQLITE_STATIC);
            // Copied, because the cached statement keeps its binding after this call while `value`
            // may be a temporary, such as the page number's text. The keys are literals and need
            // no copy.
            sqlite3_bind_text(insert, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (rc != SQLITE_DONE)
                connection->fail("saving the import state", rc);
        };
        if (state.newestCasesDate)
            put("newestCasesDate", *state.newestCasesDate);
        if (state.continuation) {
            put("continuationPage", std::to_string(state.continuation->nextPage));
            put("continuationDate", state.continuation->newestDate);
            put("continuationAfter", state.continuation->after);
        }
        connection->exec("COMMIT");
    } catch (...) {
        sqlite3_exec(connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::optional<std::string> Container::newestStoredCaseDate() const
{
    auto connection = openConnection();
    // Well-formed dates are stored as integers, which sort before any other text.
    sqlite3_stmt *statement =
        connection->prepare("SELECT tessaly_date_text(max(date)) FROM AreaAgeDateCases WHERE typeof(date) = 'integer'");
    const int rc = sqlite3_step(statement);
    // max() over no rows still yields one row, holding NULL. A missing row is therefore an error,
    // while NULL below means that no well-formed date is stored.
    if (rc != SQLITE_ROW) {
        sqlite3_reset(statement);
        connection->fail("reading the newest case date", rc);
    }
    std::optional<std::string> date;
    if (sqlite3_column_type(statement, 0) != SQLITE_NULL)
        date = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
    sqlite3_reset(statement);
    return date;
}

namespace {

bool hasIndex(Connection &connection, const char *name)
{
    sqlite3_stmt *statement =
        connection.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?1");
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    // count(*) yields a row even when it is 0, so any other result is a failure and not a missing
    // index.
    const int rc = sqlite3_step(statement);
    const bool found = rc == SQLITE_ROW && sqlite3_column_int(statement, 0) != 0;
    sqlite3_reset(statement);
    if (rc != SQLITE_ROW)
        connection.fail("looking for an index", rc);
    return found;
}

} // namespace

bool Container::hasCasesByBandIndex() const
{
    // The temporary connection lives until the end of this full expression, so it is still open
    // while hasIndex() uses it.
    return hasIndex(*openConnection(), schema::kCasesByBandIndex);
}

bool Container::buildCasesByBandIndex(std::stop_token stop)
{
    if (isReadOnly())
        return false;
    auto connection = openConnection();
    if (hasIndex(*connection, schema::kCasesByBandIndex))
        return true;
    if (stop.stop_requested())
        return false;
    const WriteTurn turn = takeWriteTurn();
    // SQLite asks every few thousand steps whether to go on; a stop makes the statement fail as
    // interrupted, and the transaction is rolled back.
    sqlite3_progress_handler(
        connection->handle(), 4096,
        [](void *token) { return static_cast<std::stop_token *>(token)->stop_requested() ? 1 : 0; }, &stop);
    connection->exec("BEGIN IMMEDIATE");
    try {
        connection->exec(schema::createCasesByBandIndex().c_str());
        connection->exec("COMMIT");
    } catch (const StoreError &) {
        // An interrupt may already have ended the transaction; the result is ignored so that this
        // does not hide the first error.
        sqlite3_exec(connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_progress_handler(connection->handle(), 0, nullptr, nullptr);
        // The token, not the error code, decides the outcome: a failure with a stop requested
        // returns false, any other goes on to the caller.
        if (stop.stop_requested())
            return false;
        throw;
    }
    sqlite3_progress_handler(connection->handle(), 0, nullptr, nullptr);
    return true;
}

Container::Container(std::filesystem::path path, OpenMode mode) : m_path(std::move(path)), m_mode(mode) {}

Container::~Container() = default;

std::unique_ptr<Connection> Container::openConnection() const
{
    auto connection =
        std::make_unique<Connection>(m_path, m_mode == OpenMode::ReadOnly, true, damageHook(), m_immutable);
    // Both settings belong to a connection and not to the file, so each new one needs them. In WAL
    // mode, NORMAL skips the sync at each commit: a power cut may lose the latest commits but does
    // not corrupt the store.
    if (m_mode == OpenMode::ReadWrite) {
        connection->exec("PRAGMA synchronous = NORMAL");
        // A log that a long import grew is cut back to this size whenever it starts over.
        connection->exec("PRAGMA journal_size_limit = 4194304");
    }
    return connection;
}

Container::CheckpointResult Container::checkpoint(std::chrono::milliseconds patience)
{
    CheckpointResult result;
    if (m_mode == OpenMode::ReadOnly)
        return result;
    auto connection = openConnection();
    // The truncating checkpoint waits this long, 250 ms by default, for other connections to let
    // go. If it stays busy, the passive pass copies what it can and `complete` remains false, even
    // when that pass returns SQLITE_OK.
    sqlite3_busy_timeout(connection->handle(), int(patience.count()));
    int rc = sqlite3_wal_checkpoint_v2(connection->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        result.complete = true;
    } else if ((rc & 0xff) == SQLITE_BUSY) {
        // A reader still needs the log: copy what it allows without waiting.
        rc = sqlite3_wal_checkpoint_v2(connection->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
            connection->fail("copying the log into the store", rc);
    } else {
        connection->fail("copying the log into the store", rc);
    }
    std::error_code ec;
    // A missing log file sets `ec` and is reported as 0 bytes.
    const auto size = std::filesystem::file_size(m_path.string() + "-wal", ec);
    result.logBytes = ec ? 0 : size;
    return result;
}

// Serves writers in the order they ask. The first gets ticket 0, equal to m_servingTurn, and goes
// ahead; the next gets ticket 1 and sleeps until a release raises m_servingTurn to 1. A thread
// that already holds the turn only adds to the depth, since a new ticket would have it wait for
// itself. Each turn taken must be released once.
WriteTurn Container::takeWriteTurn()
{
    std::unique_lock lock(m_turnMutex);
    const auto self = std::this_thread::get_id();
    if (m_turnDepth > 0 && m_turnHolder == self) {
        ++m_turnDepth;
        return WriteTurn(this);
    }
    const std::uint64_t ticket = m_nextTurn++;
    m_turnChanged.wait(lock, [&] { return m_servingTurn == ticket; });
    m_turnHolder = self;
    m_turnDepth = 1;
    return WriteTurn(this);
}

void WriteTurn::release()
{
    // Emptying m_container first makes a second release() do nothing, so the depth is not lowered
    // twice.
    if (Container *container = std::exchange(m_container, nullptr))
        container->releaseWriteTurn();
}

void Container::releaseWriteTurn()
{
    {
        std::lock_guard lock(m_turnMutex);
        if (--m_turnDepth > 0)
            return;
        m_turnHolder = {};
        ++m_servingTurn;
    }
    // Each waiter watches for a different ticket. Waking just one could pick the wrong thread,
    // which would sleep again and leave the next in line asleep.
    m_turnChanged.notify_all();
}

std::shared_ptr<Context> Container::newBackgroundContext()
{
    return std::shared_ptr<Context>(new Context(*this, openConnection()));
}

std::shared_ptr<Context> Container::newReadOnlyContext()
{
    // Asks for a read-only connection even when the container is read-write, and bypasses
    // openConnection() with its settings for writers.
    return std::shared_ptr<Context>(
        new Context(*this, std::make_unique<Connection>(m_path, true, false, damageHook(), m_immutable)));
}

Connection::DamageHook Container::damageHook() const
{
    // The hook holds a plain pointer, so the container must outlive the connections that carry it.
    // The cast is needed because const methods open connections too, and reporting damage changes
    // the container.
    return [self = const_cast<Container *>(this)](const StoreError &error) { self->reportDamage(error); };
}

ObserverId Container::addDamageObserver(DamageObserver observer)
{
    ObserverId id;
    std::optional<StoreError> found;
    {
        // Registering and reading m_damage under one lock ensures a single call: damage recorded
        // earlier is delivered below, and damage recorded later finds this observer in the map.
        std::lock_guard lock(m_observerMutex);
        id = m_nextObserverId++;
        m_damageObservers.emplace(id, observer);
        found = m_damage;
    }
    // Damage met before the observer came (by a worker that started first) is not missed.
    if (found)
        observer(*found);
    return id;
}

void Container::removeDamageObserver(ObserverId id)
{
    std::lock_guard lock(m_observerMutex);
    m_damageObservers.erase(id);
}

void Container::reportDamage(const StoreError &error)
{
    std::map<ObserverId, DamageObserver> observers;
    {
        std::lock_guard lock(m_observerMutex);
        // Only the first damage error is kept and announced; later ones stop here.
        if (m_damage)
            return;
        m_damage = error;
        m_damaged = true;
        observers = m_damageObservers;
    }
    // Called without the lock, so an observer may add or remove observers. As this is a copy, one
    // removed meanwhile can still be called.
    for (auto &[id, observer] : observers)
        observer(error);
}

ObserverId Container::addChangeObserver(ChangeObserver observer)
{
    std::lock_guard lock(m_observerMutex);
    // Both kinds of observer draw on the same counter, so an id is never shared between the two
    // maps.
    const ObserverId id = m_nextObserverId++;
    m_changeObservers.emplace(id, std::move(observer));
    return id;
}

void Container::removeChangeObserver(ObserverId id)
{
    std::lock_guard lock(m_observerMutex);
    m_changeObservers.erase(id);
}

void Container::announceChange(RecordType type, const Context *origin)
{
    std::map<ObserverId, ChangeObserver> observers;
    {
        std::lock_guard lock(m_observerMutex);
        // Copied for the same reason as in reportDamage(): observers run unlocked on the
        // committing thread and may call back into the container.
        observers = m_changeObservers;
    }
    for (auto &[id, observer] : observers)
        observer(type, origin);
}

} // namespace tessaly::store
