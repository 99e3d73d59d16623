/*
 * Owns the process's translator and GUI transformer and chooses which language table to load,
 * matching a stored or platform name against the loaded language list.
 */
#include "commonTranslation.h"

#include "commonServices.h"
#include "commonState.h"

#include "core/GuiTransformer.h"
#include "core/formats/Preferences.h"
#include "core/Translator.h"
#include "platform/cp_device.h"

#include <strings.h>

namespace {

Translator g_translator;
GuiTransformer g_guiTransformer;

// `field` selects the getter to compare with, English name or id, ignoring case. No match gives 0,
// the first language.
int findLanguage(const char* name, const char* (Translator::*field)(int) const)
{
    for (int i = 0; i < g_translator.GetLanguageCount(); ++i)
        if (strcasecmp((g_translator.*field)(i), name) == 0)
            return i;
    return 0;
}

} // namespace

Translator& getCommonTranslator()
{
    return g_translator;
}

GuiTransformer& getCommonGuiTransformer()
{
    return g_guiTransformer;
}

bool loadCommonTranslator(const char* file, bool changed)
{
    g_translator.Load(file, commonState().config.languageFilter.c_str());
    Preferences& store = getCommonEngineStore();
    // A stored name that is not in the list leads to the first language, not to the platform's.
    const int index = store.Exists("common.language")
                          ? findLanguage(store.GetString("common.language").c_str(),
                                         &Translator::GetLanguageEnglishName)
                          : findLanguage(cp_getLanguage().c_str(), &Translator::GetLanguageId);
    return g_translator.LoadTable(index, changed);
}

bool reloadCommonTranslator()
{
    return loadCommonTranslator(commonState().config.translatorFile.c_str(), true);
}
