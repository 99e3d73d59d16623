// The support mail: a message to the game's support address with the game's logs attached
// ("logs.txt", built from "log.txt" and its numbered predecessors, and "crashes.txt" from the
// crash files when there are any), opened in the desktop's mail program for the player to
// write and send. The about screen and the scripted options screen each have their variant:
// they collect the files differently and report a missing mail program each in their own way.
// Game thread only.
#pragma once

#include <ctime>
#include <string>

// The support address of the game.
inline constexpr const char* kSupportMailAddress = "support@kelvador.example";

// The framed blocks of "STEM.txt" and "STEM.0.txt" to "STEM.20.txt" of the save folder, in
// that order, appended to the text whole; the number of files appended.
int appendNumberedLogFiles(const char* stem, std::string& text);
// The framed blocks of every file of the save folder whose name begins with "STEM.", in
// byte order of their names, until the text passes 1 MiB (then a line says so and no further
// file is read); the number of files appended.
int appendFolderLogFiles(const char* stem, std::string& text);

struct SupportMailTexts {
    std::string subject;
    std::string body;
    std::string logs;
    std::string crashes; // empty when there is no crash file
};

// The mail of a variant at a time of the local clock.
SupportMailTexts buildSupportMail(bool aboutScreenVariant, std::time_t now);

// Open the mail program with the variant's mail; without one, the variant's notice.
void mailOptionsSupportLogs();
void mailAboutSupportLogs();
