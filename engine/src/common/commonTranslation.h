// The process-wide translation tables and GUI modes of the common services, and the choice of
// language from the stored setting or the platform's language.
#pragma once

class GuiTransformer;
class Translator;

Translator& getCommonTranslator();
GuiTransformer& getCommonGuiTransformer();

// Reads the translator file and loads the table of the stored language ("common.language",
// by English name), else of the platform's language, else the first; `changed` reports the
// change to the per-frame work. Answers the table load.
bool loadCommonTranslator(const char* file, bool changed);
bool reloadCommonTranslator();
