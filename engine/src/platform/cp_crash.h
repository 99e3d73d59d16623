// The crash reporter: a signal handler records a pending report in the save folder; the next
// start turns it into a log line and a rotated "crash.txt".
#pragma once

#include <string>

// Installs the handlers for fatal signals.
bool cp_enableCrashReporter();

// Called once during start-up: logs and files a report left by the previous run, then
// forgets it.
void cp_handlePendingCrashReport();

// Where a pending report is kept.
std::string cp_pendingCrashReportPath();
