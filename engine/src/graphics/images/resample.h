// Filtered rescaling of a rectangle of 32-bit pixels into a rectangle of another size, with
// separable filters (a horizontal pass per destination column, then a vertical pass). The four
// bytes of a pixel are filtered alike, whatever colours they hold. Corners are inclusive.
#pragma once

#include "platform/display/PixelFormat.h"

// Kernels: 1 triangle, 2 bell, 3 B-spline, 4 Hermite, 5 Lanczos3, 6 Mitchell, anything else box.
void resampleRect32(void* dst, int dstPitch, int dx1, int dy1, int dx2, int dy2, const void* src, int srcPitch,
                    int sx1, int sy1, int sx2, int sy2, int kernel);

// The same rescaling between any two 16-, 24- or 32-bit formats (corners inclusive). Equal
// sizes copy the rows (same masks) or convert them; equal 32-bit formats take resampleRect32;
// otherwise each channel, alpha included, is read without its loss shift, filtered with 16-bit
// weights (sums start at 0x7fff and are divided by 65535), and packed into the destination.
// A source 1 pixel wide or high, or no larger than 2 x 2, is not rescaled.
void resample(void* dst, int dstPitch, const PixelFormat& dstFormat, int dx1, int dy1, int dx2, int dy2,
              const void* src, int srcPitch, const PixelFormat& srcFormat, int sx1, int sy1, int sx2, int sy2,
              int kernel);
