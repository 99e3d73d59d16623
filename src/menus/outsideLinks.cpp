#include "outsideLinks.h"

#include "menuTexts.h"

#include "common/commonDialogs.h"
#include "common/commonTranslation.h"
#include "core/Translator.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "platform/net/cp_web.h"

void openMakerWebPage(const char* path)
{
    cp_openWebPage(makerPage(path).c_str(), false);
}

void composeSupportMail(bool fromAboutScreen)
{
    cp_log("Menus: no mail composer for the support mail\n");
    if (fromAboutScreen) {
        cp_messageBox("Unable to compose email", "You must setup an email account in the Mail app first.", true);
        return;
    }
    const Translator& translator = getCommonTranslator();
    const std::string title = translator.TranslateMarkers("_tr(|Unable to Compose Email|,|messagebox_title|)");
    const std::string text =
        translator.TranslateMarkers("_tr(|You must setup an email account in the Mail app first.|,|messagebox_message|)");
    showCommonZoomMessageBox(title.c_str(), text.c_str(), true, nullptr, "buttonClickSound", "buttonClickSound");
}
