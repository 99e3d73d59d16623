// The thread that carries every HTTP request: one libcurl multi handle, started with the first
// request and stopped by Shutdown. Transfers reach it through a queue and it never calls the
// game back: it writes what arrives into the transfer, which the caller polls.
#pragma once

#include <memory>

class HttpTransfer;

namespace HttpWorker {

// Hands the transfer to the worker, starting it when none runs; false when it cannot run.
bool Start(const std::shared_ptr<HttpTransfer>& transfer);
// Ends the transfer's connection, if it still has one; the transfer reports nothing more.
void Cancel(const std::shared_ptr<HttpTransfer>& transfer);
// Fails every transfer and stops the thread, waiting at most timeoutMs for it.
void Shutdown(int timeoutMs);
// The transfers handed over that have not ended yet.
int Pending();
// For legs started from now on: the seconds a connection may take to open, and that the
// answer may stay silent.
void SetTimeout(int seconds);

} // namespace HttpWorker
