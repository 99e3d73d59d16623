// Where the menus point outside the game: the pages of the maker's web site, which open in the
// desktop's browser, and the support mail with the game's logs, which is not composed yet: it
// is logged and answered with the notice the player gets when there is no mail account.
// Game thread only.
#pragma once

// The page of the maker's web site at the path (see menuTexts.h); when the browser cannot take
// it, the "Restrictions Detected" alert.
void openMakerWebPage(const char* path);
// The support mail from the about screen (true) or the scripted options screen (false), which
// report a missing mail account each in their own way.
void composeSupportMail(bool fromAboutScreen);
