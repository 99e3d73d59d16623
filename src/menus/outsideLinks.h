// Where the menus point outside the game: the pages of the maker's web site, which open in the
// desktop's browser (the support mail with the logs is supportMail.h). Game thread only.
#pragma once

// The page of the maker's web site at the path (see menuTexts.h); when the browser cannot take
// it, the "Restrictions Detected" alert.
void openMakerWebPage(const char* path);
// The page from which the player gets a newer version: the backend's "updateUrl", else the
// maker's, asked for this platform.
void openUpdatePage();
