// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace tessaly::importer {

// One piece of work on a thread of its own, joined by its owner. start() may be called again once
// the previous work has finished; the destructor waits for running work. The work must never wait
// for the thread that joins it.
//
// The thread runs at a lower priority than the one that starts it (a nice value kBackgroundNice
// higher): an import or an index build takes what the window leaves, so on a machine of few cores
// the window is not held back a frame whenever the import's and its own work meet.
class UpdateJob {
public:
    static constexpr int kBackgroundNice = 5;

    UpdateJob() = default;
    ~UpdateJob();
    UpdateJob(const UpdateJob &) = delete;
    UpdateJob &operator=(const UpdateJob &) = delete;

    // Runs `work` on a new thread after joining the previous one. Not while isRunning().
    void start(std::function<void()> work);
    // True from start() until `work` has returned. Any thread.
    bool isRunning() const { return !m_finished->load(); }
    // Waits for the work to end.
    void join();

private:
    std::shared_ptr<std::atomic<bool>> m_finished = std::make_shared<std::atomic<bool>>(true);
    std::thread m_thread;
};

} // namespace tessaly::importer
