// The weapon image list: the pictures that the weapon packs name (weapon icons, the images of
// weapon objects), loaded from files of the weapon data folder in the display's pixel format
// (as read, while the display has none).
// Weapon scripts find them by position and by the path they were loaded under. Game thread
// only.
#pragma once

class Image;
class ImageList;

ImageList& weaponImageList();
// The picture of a file of the weapon data folder, loaded once per name; null when the name
// would leave the folder or no loader reads the file (both are logged).
Image* loadWeaponImage(const char* name);
