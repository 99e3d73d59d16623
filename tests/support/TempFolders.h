// A fresh save, temporary and resource folder for one test, removed afterwards.
#pragma once

#include <string>

class TempFolders {
public:
    TempFolders();
    ~TempFolders();

    const std::string& Root() const { return root; }
    std::string Save(const std::string& name = "") const { return root + "/save" + (name.empty() ? "" : "/" + name); }
    std::string Temp(const std::string& name = "") const { return root + "/temp" + (name.empty() ? "" : "/" + name); }
    std::string Data(const std::string& name = "") const { return root + "/data" + (name.empty() ? "" : "/" + name); }

private:
    std::string root;
    std::string previousCwd;
};

// Small file helpers for fixtures.
void writeTextFile(const std::string& path, const std::string& text);
std::string readTextFile(const std::string& path);
bool fileExists(const std::string& path);
