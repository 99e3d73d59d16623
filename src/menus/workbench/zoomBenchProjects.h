// The workbench's two console commands: a new project made from the template folder, and the
// demo projects copied into the work folder. Their messages go to the console's printer.
#pragma once

#include <functional>
#include <string>

using BenchPrinter = std::function<void(const std::string& text)>;

// Whether the path ends in a separator of any of the platforms' kinds ('/', ':' or '\\').
bool endsWithSeparator(const std::string& path);
// A project name names one folder inside the work folder: no path separator, no "..".
bool isPlainProjectName(const std::string& name);

// Makes the folder `name` in workFolder (placed by the path kind) and copies every file of
// templateFolder into it; files named "template.*" take the project's name, with "template" in
// their text replaced by it.
void createBenchProject(const std::string& name, int pathKind, const std::string& workFolder,
                        const std::string& templateFolder, const BenchPrinter& print);
// Copies demoFolder into the work folder as "demos".
void installBenchDemos(const std::string& workPath, const std::string& demoFolder, const std::string& demoText,
                       const BenchPrinter& print);
