#include "container.h"

#include "connection.h"
#include "schema.h"

#include <QStandardPaths>

#include <sqlite3.h>

#include <system_error>

namespace tessaly::store {

std::filesystem::path Container::defaultLocation()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::filesystem::path(folder.toStdString()) / "Tessaly.sqlite";
}

std::shared_ptr<Container> Container::open(const std::filesystem::path &file, OpenMode mode)
{
    if (mode == OpenMode::ReadWrite) {
        std::error_code ec;
        const auto folder = file.parent_path();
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

    std::shared_ptr<Container> container(new Container(file, mode));
    auto first = container->openConnection();
    if (mode == OpenMode::ReadWrite) {
        first->exec("PRAGMA journal_mode = WAL");
        container->migrate(*first);
    } else {
        // Touch the schema so that a file that is not a store fails here, not at the first fetch.
        first->exec("SELECT count(*) FROM sqlite_master");
    }
    container->m_toolContext.reset(new Context(*container, std::move(first)));
    return container;
}

void Container::migrate(Connection &connection)
{
    // Once, in place and in one transaction: a kill part way leaves the store as it was.
    connection.exec("BEGIN IMMEDIATE");
    try {
        const auto single = [&](const char *sql) {
            sqlite3_stmt *statement = connection.prepare(sql);
            const int rc = sqlite3_step(statement);
            const long long value = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
            sqlite3_reset(statement);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                connection.fail(std::string("running \"") + sql + "\"", rc);
            return value;
        };
        const long long version = single("PRAGMA user_version");
        if (version < schema::kLayoutVersion) {
            if (single("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'AreaAgeDateCases'"))
                connection.exec(schema::migrationFromLayout0());
            connection.exec(schema::createStatements());
            connection.exec(("PRAGMA user_version = " + std::to_string(schema::kLayoutVersion)).c_str());
        } else if (version > schema::kLayoutVersion) {
            throw StoreError("The store was written by a newer version of Tessaly (layout " + std::to_string(version) +
                                 ")",
                             "{path: " + m_path.string() + ", layout: " + std::to_string(version) + "}");
        } else {
            connection.exec(schema::createStatements());
        }
        connection.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

Container::Container(std::filesystem::path path, OpenMode mode) : m_path(std::move(path)), m_mode(mode) {}

Container::~Container() = default;

std::unique_ptr<Connection> Container::openConnection() const
{
    auto connection = std::make_unique<Connection>(m_path, m_mode == OpenMode::ReadOnly, true);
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
    const auto size = std::filesystem::file_size(m_path.string() + "-wal", ec);
    result.logBytes = ec ? 0 : size;
    return result;
}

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
    m_turnChanged.notify_all();
}

std::shared_ptr<Context> Container::newBackgroundContext()
{
    return std::shared_ptr<Context>(new Context(*this, openConnection()));
}

std::shared_ptr<Context> Container::newReadOnlyContext()
{
    return std::shared_ptr<Context>(new Context(*this, std::make_unique<Connection>(m_path, true, false)));
}

ObserverId Container::addChangeObserver(ChangeObserver observer)
{
    std::lock_guard lock(m_observerMutex);
    const ObserverId id = m_nextObserverId++;
    m_changeObservers.emplace(id, std::move(observer));
    return id;
}

void Container::removeChangeObserver(ObserverId id)
{
    std::lock_guard lock(m_observerMutex);
    m_changeObservers.erase(id);
}

void Container::announceChange(Entity entity, const Context *origin)
{
    std::map<ObserverId, ChangeObserver> observers;
    {
        std::lock_guard lock(m_observerMutex);
        observers = m_changeObservers;
    }
    for (auto &[id, observer] : observers)
        observer(entity, origin);
}

} // namespace tessaly::store
