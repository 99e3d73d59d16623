#include "outsideLinks.h"

#include "menuTexts.h"

#include "platform/net/cp_web.h"

void openMakerWebPage(const char* path)
{
    cp_openWebPage(makerPage(path).c_str(), false);
}
