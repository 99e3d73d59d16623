/*
 * Holds the font settings and the table of font functions until initCommonFonts passes the one to
 * the other's load. Both setters must have run by then, in either order.
 */
#include "commonFonts.h"

#include "common/commonState.h"

#include "platform/cp_log.h"

namespace {

bool g_configured = false;
CommonFontConfig g_config;
const CommonFontLinks* g_links = nullptr;

} // namespace

void setCommonFonts(const char* vectorDirectory, const char* vectorPrefix, int vectorSpacing,
                    const char* smallPrefix, const char* consolePrefix)
{
    g_configured = true;
    g_config.vectorDirectory = vectorDirectory ? vectorDirectory : "";
    g_config.vectorPrefix = vectorPrefix ? vectorPrefix : "";
    g_config.vectorSpacing = vectorSpacing;
    g_config.smallPrefix = smallPrefix ? smallPrefix : "";
    g_config.consolePrefix = consolePrefix ? consolePrefix : "";
}

void setCommonFontLinks(const CommonFontLinks* links)
{
    // Only the pointer is kept, so the table must outlive its use here.
    g_links = links;
}

const CommonFontLinks* getCommonFontLinks()
{
    return g_links;
}

void initCommonFonts()
{
    // Missing settings count as a failed step, whereas missing links are merely logged.
    if (!g_configured) {
        failCommonStep("initFonts");
        return;
    }
    if (!g_links) {
        cp_log("Common services: no fonts are installed\n");
        return;
    }
    g_links->load(g_config);
}

void freeCommonFonts()
{
    if (g_links)
        g_links->free();
}
