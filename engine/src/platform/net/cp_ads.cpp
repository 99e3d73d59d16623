/*
 * Answers that no banner is shown, and accepts null for any corner not wanted.
 */
#include "cp_ads.h"

#include <initializer_list>

bool cp_adsAvailable(int)
{
    return false;
}

void cp_getAdBannerRect(int* x1, int* y1, int* x2, int* y2)
{
    for (int* v : {x1, y1, x2, y2})
        if (v)
            *v = 0;
}

bool cp_isAdBannerVisible()
{
    return false;
}

void cp_disableAds()
{
}
