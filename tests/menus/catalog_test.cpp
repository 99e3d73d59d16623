// The more-games catalogue as it arrives from the network: which games count as new, which
// platform gives the store badge, the platform list, and picture names that must stay in the
// catalogue's folder.
#include "menus/moregames/catalog.h"

#include "core/Translator.h"
#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Catalogue texts are put together from strings and given to both the parser and the counter,
// because the two answer differently. parseCatalog fills a list or refuses the whole document,
// while countCatalogGamesInText gives a number and still counts games whose store badge is
// incomplete. The two text helpers repeat a game element and wrap the result in a catalogue. The
// last two tests leave the XML aside and check the platform text and the picture paths.
std::string repeatedGames(int count, const std::string& game)
{
    std::string games;
    for (int i = 0; i < count; ++i)
        games += game;
    return games;
}

std::string catalog(const std::string& games)
{
    // The wrapper brings two elements of its own, CATALOG and NOTE, which matter at the size
    // limit: 4606 games make 4608 elements and are accepted, 4607 make 4609 and are refused.
    return "<?xml version=\"1.0\"?><CATALOG><NOTE/>" + games + "</CATALOG>";
}

TEST(Catalog, TheGameItselfIsListedButNotCountedAndHiddenGamesCountButAreHidden)
{
    const std::string text = catalog(R"x(<GAME id="kelvador" name="Self"/><GAME id="A" hidden="true" name="Hidden"/>
        <GAME id="B" hidden="TRUEISH" name="Shown"/><OTHER id="C"/>)x");
    std::vector<CatalogGame> games;
    ASSERT_TRUE(parseCatalog(text, games));
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].name, "Self");
    EXPECT_FALSE(games[0].hidden);
    EXPECT_TRUE(games[1].hidden);
    EXPECT_FALSE(games[2].hidden) << "only the whole word TRUE hides";
    // The game's own id is left out, A counts although hidden, B counts, and OTHER is no game: 2.
    EXPECT_EQ(countCatalogGamesInText(text), 2);
    // The game's own id is recognised in any letter case.
    EXPECT_EQ(countCatalogGamesInText(catalog(R"x(<GAME id="KELVADOR"/>)x")), 0);
}

TEST(Catalog, TheFirstEligiblePlatformGivesTheBadgeAndEveryNameIsListed)
{
    const struct {
        const char* platforms;
        // Index into the game's platforms, or -1 when none is eligible. Document order decides: in
        // the second row the default entry wins although the exact platform follows it. An entry
        // that is not selected needs neither badge nor address.
        int selected;
    } cases[] = {
        {R"x(<OS type="CP_IPHONE" name="A" badge="a" url="u"/><OS type="(default)" name="B" badge="b" url="v"/>)x", 0},
        {R"x(<OS type="(DEFAULT)" name="A" badge="a" url="u"/><OS type="cp_iphone" name="B" badge="b" url="v"/>)x", 0},
        {R"x(<OS type="CP_DESKTOP" name="A"/><OS type="cp_iphone" name="B" badge="b" url="v"/>)x", 1},
        {R"x(<OS type="CP_DESKTOP" name="A"/><OS name="B"/>)x", -1},
    };
    for (const auto& c : cases) {
        std::vector<CatalogGame> games;
        ASSERT_TRUE(parseCatalog(catalog(std::string("<GAME>") + c.platforms + "</GAME>"), games)) << c.platforms;
        ASSERT_EQ(games.size(), 1u);
        EXPECT_EQ(games[0].selected, c.selected) << c.platforms;
        EXPECT_EQ(games[0].platforms.size(), 2u);
    }
}

TEST(Catalog, ACatalogThatCannotBeUsedIsRefusedWhole)
{
    std::vector<CatalogGame> games;
    const struct {
        std::string text;
        int count; // counting needs no badge
    } cases[] = {
        {"not xml", 0},
        {"<GAMES><GAME/></GAMES>", 0},
        {catalog(R"x(<GAME name="ok"/><GAME><OS type="(default)" badge="b"/></GAME>)x"), 2}, // no address
        {catalog(R"x(<GAME><OS type="CP_IPHONE" url="https://x"/></GAME>)x"), 1},           // no badge
        {std::string(5000, '<'), 0},
        // An element past what a document may hold, counted before a tree is built.
        {catalog(repeatedGames(4607, "<GAME/>")), 0},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(parseCatalog(c.text, games)) << c.text.substr(0, 60);
        // In the third row a good game comes before the bad one, and even that one must not stay
        // in the list.
        EXPECT_TRUE(games.empty());
        EXPECT_EQ(countCatalogGamesInText(c.text), c.count) << c.text.substr(0, 60);
    }
    // The lists are bounded.
    const std::string many =
        repeatedGames(201, "<GAME><OS/><OS/><OS/><OS/><OS/><OS/><OS/><OS/><OS/><OS/><OS/><OS/><OS/><OS/><OS/><OS/><OS/></GAME>");
    // Too many games or platforms are cut off at the caps, whereas too many elements get the
    // document refused.
    ASSERT_TRUE(parseCatalog(catalog(many), games));
    EXPECT_EQ(games.size(), kCatalogMaxGames);
    EXPECT_EQ(games[0].platforms.size(), kCatalogMaxPlatforms);
    EXPECT_TRUE(parseCatalog(catalog(repeatedGames(4606, "<GAME/>")), games)) << "as many elements as may be";
}

TEST(Catalog, PlatformListsSkipEmptyNamesAndSurviveBadFormats)
{
    // No translations are loaded, so a _tr mark yields the text inside it.
    const Translator translator;
    const std::vector<std::string> names = {"Phones", "", "_tr(|Desktop|)"};
    EXPECT_EQ(formatPlatformText("On: %1%", names, translator), "On: Phones, Desktop");
    // The %s form of the place works as %1% does, and the x after the _tr mark is dropped.
    EXPECT_EQ(formatPlatformText("_tr(|On %s.|)x", names, translator), "On Phones, Desktop.");
    // A format without exactly one place is given up, and the bare list stands in for it.
    EXPECT_EQ(formatPlatformText("%1% and %2%", names, translator), "Phones, Desktop") << "two places";
    EXPECT_EQ(formatPlatformText("no place", names, translator), "Phones, Desktop");
    EXPECT_EQ(formatPlatformText("%1%", {"", ""}, translator), "");
}

TEST(Catalog, PictureNamesStayInTheCatalogueFolder)
{
    TempFolders folders;
    EXPECT_EQ(catalogPicturePath("/x/moregames", "pics/a.svg"), "/x/moregames/pics/a.svg");
    // The third name steps down into pics and then up twice, so it ends outside the folder
    // although it starts inside.
    for (const char* name : {"../a.svg", "/etc/passwd", "pics/../../a.svg"})
        EXPECT_EQ(catalogPicturePath("/x/moregames", name), "") << name;
    // An empty name gives an empty path, not the folder itself.
    EXPECT_EQ(catalogPicturePath("/x/moregames", ""), "");
}

} // namespace
