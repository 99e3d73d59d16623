// Filtered rescaling of a rectangle of 32-bit pixels into a rectangle of another size, with
// separable filters (a horizontal pass per destination column, then a vertical pass). The four
// bytes of a pixel are filtered alike, whatever colours they hold. Corners are inclusive.
#pragma once

// Kernels: 1 triangle, 2 bell, 3 B-spline, 4 Hermite, 5 Lanczos3, 6 Mitchell, anything else box.
void resampleRect32(void* dst, int dstPitch, int dx1, int dy1, int dx2, int dy2, const void* src, int srcPitch,
                    int sx1, int sy1, int sx2, int sy2, int kernel);
