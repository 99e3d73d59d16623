// More-games catalogues as the download server sends them. Properties: a catalogue that is
// used lists at most the bounded number of games and platforms, its selected platform has a
// badge and an address, its count agrees with its games, and every picture path built from its
// names stays inside the catalogue's folder.
#include "menus/moregames/catalog.h"

#include "core/Translator.h"
#include "fuzz/fuzzing.h"

#include <string>
#include <strings.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<CatalogGame> games;
    const bool used = parseCatalog(text, games);
    const int count = countCatalogGamesInText(text);
    fuzzRequire(count >= 0, "a count is never negative");
    if (!used) {
        fuzzRequire(games.empty(), "a refused catalogue lists nothing");
        return 0;
    }
    fuzzRequire(games.size() <= kCatalogMaxGames, "the games are bounded");
    int own = 0;
    const Translator translator;
    const std::string folder = "/catalog/folder";
    for (const CatalogGame& game : games) {
        own += strcasecmp(game.id.c_str(), "KELVADOR") == 0;
        fuzzRequire(game.platforms.size() <= kCatalogMaxPlatforms, "the platforms are bounded");
        fuzzRequire(game.selected < int(game.platforms.size()), "the selected platform is one of the game's");
        std::vector<std::string> names;
        for (const CatalogPlatform& platform : game.platforms)
            names.push_back(platform.name);
        if (game.selected >= 0) {
            const CatalogPlatform& chosen = game.platforms[size_t(game.selected)];
            fuzzRequire(!chosen.badge.empty() && !chosen.url.empty(), "the selected platform has a badge and an address");
            names.push_back(catalogPicturePath(folder, chosen.badge));
        }
        for (const std::string& name : {game.vignette, game.icon}) {
            const std::string path = catalogPicturePath(folder, name);
            fuzzRequire(path.empty() || path.compare(0, folder.size() + 1, folder + "/") == 0,
                        "a picture stays in the catalogue's folder");
        }
        formatPlatformText("%1%", names, translator);
    }
    if (games.size() < kCatalogMaxGames)
        fuzzRequire(count == int(games.size()) - own, "the count is the games but the game itself");
    return 0;
}
