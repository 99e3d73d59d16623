// The translator file ("languages.tr") and a language's table, from the resource folder or a
// mod of it. An input is the translator file, a zero byte, then the table, which is found as
// "table.csv" beside it. Properties: the languages are at most the elements of the file;
// every language and every answer is a text; answers copied into buffers of every small size
// end inside them.
#include "core/Translator.h"

#include "fuzz/fuzzing.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

void checkInto(const Translator& translator, const std::string& text)
{
    for (int size = 1; size <= 8; ++size) {
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        translator.TranslateMarkersInto(text.c_str(), buffer, size);
        fuzzRequire(std::memchr(buffer, '\0', size_t(size)) != nullptr, "a marker's translation ends in its buffer");
        translator.GetLocalizedFilenameInto(text.c_str(), buffer, size);
        fuzzRequire(std::memchr(buffer, '\0', size_t(size)) != nullptr, "a file name ends in its buffer");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(input.find('\0'), input.size());
    const std::string file = input.substr(0, split);
    writeFuzzFile(fuzzFolders().Data("languages.tr"), file);
    writeFuzzFile(fuzzFolders().Data("table.csv"), split < size ? input.substr(split + 1) : std::string());

    Translator translator;
    if (!translator.Load(fuzzFolders().Data("languages.tr").c_str(), nullptr)) {
        fuzzRequire(translator.GetLanguageCount() == 0, "a file that does not load lists no language");
        return 0;
    }
    const int languages = translator.GetLanguageCount();
    fuzzRequire(languages <= int(std::count(file.begin(), file.end(), '<')), "a language for each element at most");
    for (int i = -1; i <= languages; ++i) {
        fuzzRequire(translator.GetLanguageId(i) && translator.GetLanguageEnglishName(i) &&
                        translator.GetLanguageNativeName(i),
                    "every language has its texts");
        translator.LoadTable(i, true);
        const std::string marked = "_tr(|" + file.substr(0, 64) + "|)";
        fuzzRequire(translator.Translate(file.c_str(), nullptr) != nullptr, "a translation is a text");
        translator.TranslateMarkers(marked.c_str());
        checkInto(translator, marked);
        checkInto(translator, "title.png");
    }
    translator.TakeLanguageChanged();
    return 0;
}
