#include "updatejob.h"

#include "store/mainthread.h"

#include <QCoreApplication>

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
    while (isMainThread() && QCoreApplication::instance() && isRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m_thread.join();
}

} // namespace tessaly::importer
