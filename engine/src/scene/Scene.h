// One full screen of the program (intro, title, shop, game ...). Every concrete scene is one
// object that registers itself, under an upper-case name, in the process-wide scene table when
// it is constructed; the scene manager switches between them by name. Game thread only.
#pragma once

#include "platform/input/cp_event.h"

class Scene {
public:
    // The name buffer: at most 254 characters and the terminator.
    static constexpr int kNameSize = 255;

    // Registers the scene under "DEFAULT"; the concrete scene's constructor then names it.
    Scene();
    // Leaves the table and the scene manager, and clears the name.
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    virtual void Init() {}
    virtual void Reset() {}
    virtual void Terminate() {}
    // The frame interval is read from the common frame timer.
    virtual void Update() {}
    virtual void Draw() {}
    virtual void ReformatGraphics() {}
    virtual void Resize() {}
    virtual void RedrawGraphics() {}
    virtual void OnRetranslate() {}
    // Nonzero when the scene consumed the event.
    virtual int HandleEvent(const CP_EVENT& event);
    // Nonzero when the line was handled.
    virtual int ConsoleCommand(const char* line);
    virtual void OnAlarm(const char* name);

    const char* GetName() const { return name; }

protected:
    // A longer name is cut to 254 characters.
    void SetName(const char* newName);

private:
    char name[kNameSize];
};

// The scene table: at most 255 scenes in the order they registered. A scene beyond that is not
// registered and can never be switched to.
constexpr int kMaxScenes = 255;
int getSceneCount();
Scene* getScene(int index);
// The first scene whose name is exactly `name` (case-sensitive), or null.
Scene* findScene(const char* name);
