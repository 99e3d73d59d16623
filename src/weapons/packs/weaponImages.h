// The weapon image list: the pictures that the weapon packs name (weapon icons, the images of
// weapon objects), loaded from files of the weapon data folder in the display's pixel format
// (as read, while the display has none); 8-bit pictures keep their values and palette.
// Weapon scripts find them by position and by the path they were loaded under. Game thread
// only.
#pragma once

class BankFile;
class Image;
class ImageList;

ImageList& weaponImageList();
// The picture of a file of the weapon data folder, loaded once per name; null when the name
// would leave the folder or no loader reads the file (both are logged). With a weapon image
// bank set, the bank's picture of the name's stem comes first ("shell_heavy.png" is the bank's
// "shell_heavy"), so that pictures drawn on the screen are on a sprite sheet.
Image* loadWeaponImage(const char* name);
void setWeaponImageBank(BankFile* bank);

// Weapon icons come from the icon bank (by the stem of the name: "ico_roller.png" is the bank's
// "ico_roller") when one is set, else from the folder as above. The bank stays the caller's.
void setWeaponIconBank(BankFile* bank);
Image* loadWeaponIcon(const char* name);
