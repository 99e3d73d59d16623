/*
 * Works out the fitted size from whichever dimension of the box runs out first, then turns it into
 * scales and edges around the box centre. The transform is built from that same layout, so both
 * agree.
 */
#include "fitLayout.h"

AspectFitLayout fitAspectLayout(double W, double H, double L, double T, double R, double B, double ox, double oy,
                                double sw, double sh)
{
    AspectFitLayout a;
    a.availableWidth = W - (L + R);
    a.availableHeight = H - (T + B);
    a.availableAspect = a.availableWidth / a.availableHeight;
    a.sourceWidth = sw;
    a.sourceHeight = sh;
    a.sourceAspect = sw / sh;
    // A 20 x 20 source in a 100 x 50 box without margins takes the height: fitted 50 x 50, scale
    // 2.5, left 25.5, right 74.5.
    double fw, fh;
    // A NaN comparison counts as a wider box.
    if (!(a.availableWidth / a.availableHeight <= a.sourceAspect)) {
        fw = a.availableHeight * a.sourceAspect;
        fh = a.availableHeight;
    } else {
        fw = a.availableWidth;
        fh = a.availableWidth / a.sourceAspect;
    }
    a.scaleX = fw / sw;
    a.scaleY = fh / sh;
    const double cx = (W - R - L) * 0.5 + L;
    const double cy = (H - B - T) * 0.5 + T;
    const double hw = (fw - 1) * 0.5;
    const double hh = (fh - 1) * 0.5;
    a.left = cx - hw + ox;
    a.right = cx + hw + ox;
    a.top = cy - hh + oy;
    a.bottom = cy + hh + oy;
    return a;
}

Matrix4 fitAspectTransform(double W, double H, double L, double T, double R, double B, double ox, double oy,
                           double sw, double sh)
{
    const AspectFitLayout a = fitAspectLayout(W, H, L, T, R, B, ox, oy, sw, sh);
    Matrix4 m;
    m.Identity();
    m.Scale(a.scaleX, a.scaleY, 1);
    // Comes after the scale, because a translation added before it would be multiplied by it too.
    m.Translate(a.left, a.top, 0);
    return m;
}
