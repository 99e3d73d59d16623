// Where the menus point outside the game: the pages of the maker's web site and the support
// mail with the game's logs. This build has no browser or mail composer to hand them to: each
// request is logged and answered with the notice the player gets when the system cannot open
// a page or has no mail account. Game thread only.
#pragma once

// The page of the maker's web site at the path (see menuTexts.h).
void openMakerWebPage(const char* path);
// The support mail from the about screen (true) or the scripted options screen (false), which
// report a missing mail account each in their own way.
void composeSupportMail(bool fromAboutScreen);
