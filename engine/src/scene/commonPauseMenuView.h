// The pause menu's buttons and drawing, handed to the common services: "Quit" switches to the
// configured scene, "Resume" closes the menu, both with the button sound. The application
// calls installCommonPauseMenu before initCommon.
#pragma once

void installCommonPauseMenu();
