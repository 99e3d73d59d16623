// The menus' scenes, each one object for the whole process, registered under its name by
// installMenuScenes (start-up calls it before it switches to the first scene).
#pragma once

void installMenuScenes();
