// File-name parts, directory helpers on the platform's paths, the change-directory logic of
// the consoles, and wildcard matching. Separators are '/', ':' and '\'; new ones are written
// as '\' and converted by cp_path when a path reaches the platform.
#pragma once

#include <string>

std::string getFileExtension(const char* path);
std::string getFileDirectory(const char* path);
std::string getFileName(const char* path);
std::string getFileStem(const char* path);

bool isAbsolutePath(const char* path);
bool isPathSeparator(char c);

void makeDirectories(const char* base, const char* path);
bool makeSystemDirectory(const char* name, int kind, const char* parent);
bool copyDirectory(bool recursive, const char* source, const char* destinationParent);

// "(ERROR)" when the walk fails.
std::string resolveDirectoryPath(const char* relative, int kind, const std::string& current);
bool parseSystemPath(int* kind, std::string* directory, const char* argument, int currentKind,
                     const std::string& currentDirectory, int defaultKind, const std::string& defaultDirectory);
const char* getSystemPathKindName(int kind, bool prefixed);
// The kind of a prefixed name ("CP_PATH_DATA"), any letter case; CP_PATH_SAVE for any other text.
int getSystemPathKindFromName(const char* name);

bool wildcardMatch(const char* text, const char* pattern, bool caseSensitive);

// A name from content or the network must stay inside the folder it is joined to: no
// absolute path, no drive, no ".." component. Refused names are logged with `what`.
bool isContainedPath(const char* name);
// The name with its "." components and empty ones (doubled separators) left out and each
// component followed by ".." taken out with it, separators written as '\': the spellings of
// one name meet. The leading ".." components of a relative name stay; above the root of an
// absolute one there is nothing, so they go.
std::string normalizePath(const char* path);
// root + "/" + name with separators converted, or empty (and a log line) when the name
// would leave the root.
std::string joinContainedPath(const std::string& root, const char* name, const char* what);
