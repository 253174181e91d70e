#pragma once

#include <functional>

namespace tessaly {

// True on the thread of the QCoreApplication (or when there is none).
bool isMainThread();
// Queues `work` on the main thread; queued work runs in the order it was queued.
void postToMainThread(std::function<void()> work);
// Runs `work` on the main thread and waits for it; runs it at once when called there.
// The main thread must never wait for the caller, or this would deadlock.
void runOnMainThread(const std::function<void()> &work);

} // namespace tessaly
