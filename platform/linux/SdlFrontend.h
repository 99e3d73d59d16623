// The UI thread of a desktop run: the SDL window's event loop feeding the input ring.
#pragma once

struct AppEntryPoints;
struct ShellOptions;

int runWindowed(const AppEntryPoints& app, const ShellOptions& options);
