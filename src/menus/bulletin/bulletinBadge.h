// The bulletin's badge file "badge.xml": the identity of the current bulletin and the text and
// colour with which the title announces it while the player has not seen it. The downloaded
// copy in the save folder's "bulletin" is read first, the copy that ships with the game when
// the downloaded one gives no id.
#pragma once

#include <string>

struct BulletinBadge {
    int id = 0;
    std::string text;
    std::string color = "#FF0000FF";
};

// False when the text does not parse or has no BADGE root; an id that is no integer is 0,
// a colour that is no colour text the default.
bool parseBulletinBadge(const std::string& text, BulletinBadge& badge);

// Reads the file under the bulletin lock; the outputs (each may be null) are written only
// when it parses.
void readBulletinBadgeFile(const std::string& path, std::string* text, std::string* color, int* id);
// The current badge's id: the downloaded badge's, else the shipped one's; 0 when neither
// gives one. Text and colour come from every badge that parses, the later one winning.
int readBulletinBadge(std::string* text, std::string* color);
// Whether the current badge differs from the one seen when the bulletin was last shown
// ("bulletin.viewedId" of the save data, 0 when absent).
bool isBulletinUnviewed();
