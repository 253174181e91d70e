// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "context.h"
#include "importstate.h"
#include "storeerror.h"
#include "storenotifier.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

namespace tessaly::store {

// The persistent container: one SQLite database file holding the three record types.
// It hands out the tool context and fresh background contexts, and announces every commit (save or
// batch insert) to its change observers, on the committing thread.
class Container : public std::enable_shared_from_this<Container> {
public:
    enum class OpenMode { ReadWrite, ReadOnly };

    // Opens (and for ReadWrite creates) the store at `file`, creating its folder as needed.
    // Throws StoreError when the folder or the database cannot be used.
    static std::shared_ptr<Container> open(const std::filesystem::path &file, OpenMode mode = OpenMode::ReadWrite);
    // "<AppDataLocation>/Tessaly.sqlite"
    static std::filesystem::path defaultLocation();

    ~Container();
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;

    // Waits for this thread's turn to write (see WriteTurn).
    WriteTurn takeWriteTurn();

    const std::filesystem::path &path() const { return m_path; }
    bool isReadOnly() const { return m_mode == OpenMode::ReadOnly; }
    // Why the store is open read-only, in words for the user ("its folder … cannot be written");
    // empty when nobody said.
    const std::string &readOnlyReason() const { return m_readOnlyReason; }
    void setReadOnlyReason(std::string reason) { m_readOnlyReason = std::move(reason); }

    // Called, on the failing thread, with the first error that finds the file damaged (not a
    // database, or malformed pages), whenever and by whichever connection it is met. An observer
    // added after that is called at once, on the adding thread, with the same error.
    using DamageObserver = std::function<void(const StoreError &error)>;
    ObserverId addDamageObserver(DamageObserver observer);
    void removeDamageObserver(ObserverId id);
    // Whether an error has found the file damaged.
    bool isDamaged() const { return m_damaged.load(); }

    // A context for command-line tools and tests, which read the store on their own thread. The
    // application's screens never use it: their reads go through the DatabaseWorker.
    Context &toolContext() { return *m_toolContext; }
    // A new, empty context with its own connection.
    std::shared_ptr<Context> newBackgroundContext();
    // A new context over a connection that can only read, for the database worker.
    std::shared_ptr<Context> newReadOnlyContext();

    // Announces resets of the store (StoreHandle::reset()) on the resetting thread.
    StoreNotifier &notifier() { return m_notifier; }

    struct CheckpointResult {
        bool complete = false;       // the whole log was copied back and the log emptied
        std::uintmax_t logBytes = 0; // size of the write-ahead log file afterwards
    };
    // Copies the write-ahead log back into the database file and truncates the log, waiting at
    // most `patience` for readers that still use it. When they keep it longer, the copy goes as
    // far as they allow and the log is cut to a few megabytes the next time a writer starts it
    // over. Throws StoreError for any other failure.
    CheckpointResult checkpoint(std::chrono::milliseconds patience = std::chrono::milliseconds(250));

    // How far the case-data updates have brought this store. A store written before the state was
    // kept here, with case rows in it, reports keptInSettings until setImportState() is called.
    ImportState importState() const;
    // Replaces the stored import state in one transaction (keptInSettings is not stored). Throws
    // StoreError, also for a read-only store.
    void setImportState(const ImportState &state);
    // The newest well-formed case date stored, if any; reads the whole case table.
    std::optional<std::string> newestStoredCaseDate() const;

    // Whether the store has the case table's index by area and band (see schema.h).
    bool hasCasesByBandIndex() const;
    // Builds that index unless the store has it, in one transaction, waiting for the write turn.
    // Meant for the end of an import: it reads the whole case table. A stop requested meanwhile
    // abandons it, leaving the store as it was. Returns whether the store has the index afterwards
    // (never for a read-only store). Throws StoreError for any other failure.
    bool buildCasesByBandIndex(std::stop_token stop = {});

    using ChangeObserver = std::function<void(RecordType type, const Context *origin)>;
    ObserverId addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(ObserverId id);

private:
    friend class Context;
    friend class WriteTurn;
    void releaseWriteTurn();
    Container(std::filesystem::path path, OpenMode mode);
    std::unique_ptr<Connection> openConnection() const;
    std::function<void(const StoreError &)> damageHook() const;
    // Creates the tables, or brings a store written with an earlier layout to the current one.
    void migrate(Connection &connection);
    void announceChange(RecordType type, const Context *origin);
    void reportDamage(const StoreError &error);

    std::filesystem::path m_path;
    OpenMode m_mode;
    // A read-only store in a folder or on a disk that cannot hold SQLite's shared-memory file is
    // read as a file nobody writes.
    bool m_immutable = false;
    std::string m_readOnlyReason;
    std::atomic<bool> m_damaged{false};
    std::map<ObserverId, DamageObserver> m_damageObservers;
    // The first error that found the file damaged; guarded by m_observerMutex.
    std::optional<StoreError> m_damage;
    std::unique_ptr<Context> m_toolContext;
    StoreNotifier m_notifier;
    std::mutex m_observerMutex;
    std::map<ObserverId, ChangeObserver> m_changeObservers;
    ObserverId m_nextObserverId = 1;

    std::mutex m_turnMutex;
    std::condition_variable m_turnChanged;
    std::uint64_t m_nextTurn = 0;    // the ticket the next writer to ask is given
    std::uint64_t m_servingTurn = 0; // the ticket whose holder may write
    std::thread::id m_turnHolder;
    int m_turnDepth = 0;
};

} // namespace tessaly::store
