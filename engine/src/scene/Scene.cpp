#include "Scene.h"

#include "SceneManager.h"

#include <cstring>

namespace {

// Plain data with static storage: zero before any constructor runs, so scenes that are
// themselves static objects can register in any order, and nothing here is destroyed at exit
// before them.
struct SceneTable {
    Scene* scenes[kMaxScenes];
    int count;
};
SceneTable g_table;

void registerScene(Scene* scene)
{
    if (g_table.count < kMaxScenes)
        g_table.scenes[g_table.count++] = scene;
}

void unregisterScene(Scene* scene)
{
    int kept = 0;
    for (int i = 0; i < g_table.count; ++i)
        if (g_table.scenes[i] != scene)
            g_table.scenes[kept++] = g_table.scenes[i];
    for (int i = kept; i < g_table.count; ++i)
        g_table.scenes[i] = nullptr;
    g_table.count = kept;
}

} // namespace

Scene::Scene()
{
    SetName("DEFAULT");
    registerScene(this);
}

Scene::~Scene()
{
    // Scenes live for the whole process, but one destroyed earlier (a test's, a tool's) must
    // not be reached through the table or the manager afterwards.
    unregisterScene(this);
    getSceneManager().Forget(this);
    std::memset(name, 0, sizeof name);
}

int Scene::HandleEvent(const CP_EVENT&)
{
    return 0;
}

int Scene::ConsoleCommand(const char*)
{
    return 0;
}

void Scene::OnAlarm(const char*) {}

void Scene::SetName(const char* newName)
{
    std::memset(name, 0, sizeof name);
    if (newName)
        std::strncpy(name, newName, kNameSize - 1);
}

int getSceneCount()
{
    return g_table.count;
}

Scene* getScene(int index)
{
    return index >= 0 && index < g_table.count ? g_table.scenes[index] : nullptr;
}

Scene* findScene(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < g_table.count; ++i)
        if (std::strcmp(g_table.scenes[i]->GetName(), name) == 0)
            return g_table.scenes[i];
    return nullptr;
}
