// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "updatejob.h"

namespace tessaly::importer {

UpdateJob::~UpdateJob()
{
    join();
}

void UpdateJob::start(std::function<void()> work)
{
    join();
    m_finished->store(false);
    m_thread = std::thread([finished = m_finished, work = std::move(work)] {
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
