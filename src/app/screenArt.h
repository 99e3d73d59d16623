// The pictures and letters made for one screen size: the common art on the native sheet, the
// game's sheets, the fonts packed or rasterised at that size. A new size makes them all again,
// as a start at that size makes them.
#pragma once

// The common banks loaded and packed onto the native sheet (from its sprite cache when the
// banks are unchanged); the size they are packed for is noted.
void loadCommonArt();
// The common small font's scale follows the screen width.
void scaleCommonSmallFont();
// After a video-mode change, once the native sheet is fitted to the new screen: every sheet
// is packed again and every font made again at the new size, the banks' pixels read again
// from their files. Nothing happens when the screen and its fit are those the art was made
// for. True when the art was made again.
bool rebuildScreenArt();
