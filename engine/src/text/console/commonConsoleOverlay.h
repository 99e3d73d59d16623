// The debug console of the common services: one CommandConsole drawn as the overlay over the
// native sheet with the common console font, opened and closed with Control and TAB. The
// application calls installCommonConsole before initCommon.
#pragma once

class CommandConsole;

void installCommonConsole();
CommandConsole& getCommonConsole();
