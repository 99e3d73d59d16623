// Advertising: the game asks whether a banner is shown and where, to keep clear of it. This
// build has no advertising component, so there are never ads: every answer is false or zero.
#pragma once

bool cp_adsAvailable(int placement);
// The banner's inclusive pixel corners; all zero while no banner is shown.
void cp_getAdBannerRect(int* x1, int* y1, int* x2, int* y2);
bool cp_isAdBannerVisible();
void cp_disableAds();
