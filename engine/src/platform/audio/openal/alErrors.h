// The OpenAL engine's error lines: each reads and clears OpenAL's last error, logs a failure as
// "OpenAL: text (code)" (naming the file or the source when given), and answers whether the
// call before it failed.
#pragma once

bool alFailed(const char* text);
bool alFailedForFile(const char* file, const char* text);
bool alFailedForSource(unsigned source, const char* text);
