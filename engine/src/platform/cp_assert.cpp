/*
 * Logs the failed expression and its place first, because abort never returns.
 */
#include "cp_assert.h"

#include "cp_log.h"

#include <cstdlib>

void cp_assertFailed(const char* expression, const char* file, int line, const char* function)
{
    cp_log("%s:%d: %s: Assertion `%s' failed.\n", file, line, function, expression);
    std::abort();
}
