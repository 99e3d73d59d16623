// Joins the debug tools to the common services: the immediate-mode interface, the registry
// and the engine's tool windows take their steps in start-up, input, frame, drawing, console,
// graphics resets and quit. Call before initCommon.
#pragma once

void installCommonDebugTools();
