// The menus' own words: the texts that stand in where the translation table has none, the
// version the screens show, and the addresses of the maker's web pages.
#pragma once

#include <string>

inline constexpr const char* kGameName = "Kelvador";
inline constexpr const char* kGameNameHD = "Kelvador HD";
inline constexpr const char* kGameVersion = "v2.7.3";

// The translation of the key, or the built-in text when the table has none (the translator
// then answers the key itself).
std::string translatedOr(const char* key, const char* builtIn);

// One line naming the game and its makers, under the title.
extern const char* const kBuiltInCopyright;
// The message that scrolls across the title.
extern const char* const kBuiltInScroller;
// A paragraph from the game's author (the scripted options screen).
extern const char* const kBuiltInAboutTheAuthor;
// The credits, with six "%s" places: game name, version, build date, copyright line, game name
// again, and the open-source components.
extern const char* const kBuiltInCredits;
// The open-source libraries, fonts and components the program ships and uses.
extern const char* const kOpenSourceList;

// The page of the maker's web site at the path (which starts with "/").
std::string makerPage(const char* path);
inline constexpr const char* kPrivacyPage = "/mobile_privacy.html";
inline constexpr const char* kTermsPage = "/mobile_tos.html";
inline constexpr const char* kLicencesPage = "/licenses_kelvador.html";
inline constexpr const char* kFollowPage = "/follow.html";
inline constexpr const char* kHomePage = "/";

// The day this program was built, written like "March 3rd, 2026".
std::string buildDateText();
