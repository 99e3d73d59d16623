// The help browser's tool: its start-up (sprite sheet, table of contents, start page and
// heading fonts), its window and the hooks of the common tools' graphics and quit.
#pragma once

// tocPath: the table of contents, relative to the resource folder.
void prepareZoomHelp(const char* tocPath);
void zoomHelpDBToolCallback(bool* open);
void restoreZoomHelpGraphics();
void terminateZoomHelp();
