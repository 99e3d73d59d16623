// The game's executable: the desktop window, or a run with no display for tests.
#include "AppShell.h"
#include "HeadlessFrontend.h"
#include "SdlFrontend.h"
#include "ShellOptions.h"
#include "ShellSignals.h"

#include "app/Application.h"

int main(int argc, char** argv)
{
    ShellOptions options;
    // Options that do not parse end the run with status 2, the status startGame also sets for a
    // refused match file or online script.
    if (!parseShellOptions(argc, argv, options))
        return 2;
    // These setters must run before the shell calls the entry points: initApplication reads the
    // autoplay flag, and startGame the start scene and both files.
    if (!options.scene.empty())
        setStartScene(options.scene.c_str());
    setDeveloperKeys(options.debug);
    setRemoteInputForwarding(options.forwardHost.c_str(), options.forwardPort.c_str());
    setRemoteInputListening(options.listenAddress.c_str(), options.listenPort.c_str());
    setFixedSeed(options.seed);
    setAutoPlay(options.autoPlay);
    if (!options.matchFile.empty())
        setTestMatchFile(options.matchFile.c_str());
    if (!options.onlineScript.empty())
        setOnlineScript(options.onlineScript.c_str());
    catchQuitSignals();
    // terminateGame is not handed over, because doFrame calls it itself once a quit is requested.
    AppEntryPoints app;
    app.initApplication = initApplication;
    app.startGame = startGame;
    app.doFrame = doFrame;
    app.requestQuit = requestQuit;
    app.quitRequested = isQuitRequested;
    return options.headless ? runHeadless(app, options) : runWindowed(app, options);
}
