// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "updatejob.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace tessaly::importer {

namespace {

// Raises the calling thread's nice value (on Linux each thread has its own). A thread may always
// lower its own priority; if it cannot, the work runs at the priority it has.
void runInBackground(int nice)
{
    const auto thread = static_cast<id_t>(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, current + nice);
}

} // namespace

UpdateJob::~UpdateJob()
{
    join();
}

void UpdateJob::start(std::function<void()> work)
{
    join();
    m_finished->store(false);
    m_thread = std::thread([finished = m_finished, work = std::move(work)] {
        runInBackground(kBackgroundNice);
        work();
        finished->store(true);
    });
}

void UpdateJob::join()
{
    if (!m_thread.joinable())
        return;
    m_thread.join();
}

} // namespace tessaly::importer
