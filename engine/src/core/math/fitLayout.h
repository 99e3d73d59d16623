// Places a source picture centred in a box with margins, keeping its aspect ratio.
#pragma once

#include "core/math/Matrix4.h"

struct AspectFitLayout {
    double availableWidth, availableHeight, availableAspect;
    double sourceWidth, sourceHeight, sourceAspect;
    // Inclusive pixel positions of the fitted picture: right - left = fitted width - 1.
    double left, top, right, bottom;
    double scaleX, scaleY;
};

AspectFitLayout fitAspectLayout(double boxWidth, double boxHeight, double marginLeft, double marginTop,
                                double marginRight, double marginBottom, double offsetX, double offsetY,
                                double sourceWidth, double sourceHeight);
// Maps source pixel (0, 0) onto (left, top) at the fitted scale.
Matrix4 fitAspectTransform(double boxWidth, double boxHeight, double marginLeft, double marginTop,
                           double marginRight, double marginBottom, double offsetX, double offsetY,
                           double sourceWidth, double sourceHeight);
