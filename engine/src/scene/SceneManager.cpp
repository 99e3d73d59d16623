#include "SceneManager.h"

#include "Scene.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/input/cp_input.h"

#include <algorithm>

namespace {

// Constant-initialised and never destroyed, so scenes may leave it during exit in any order.
SceneManager g_manager;

const char* nameOf(const Scene* scene)
{
    return scene ? scene->GetName() : "none";
}

} // namespace

SceneManager& getSceneManager()
{
    return g_manager;
}

bool SceneManager::SwitchTo(const char* name)
{
    cp_assertGameThread("SceneManager::SwitchTo");
    Scene* scene = findScene(name);
    if (!scene) {
        cp_log("SceneManager: no scene is named \"%s\"\n", name ? name : "(null)");
        return false;
    }
    // Only the scene current at the first of several requests in one update is recorded.
    if (!pending && current)
        pushHistory(current);
    cp_log("Switching to scene %s\n", name);
    pending = scene;
    return true;
}

bool SceneManager::Back()
{
    cp_assertGameThread("SceneManager::Back");
    if (historyCount == 0)
        return false;
    Scene* previous = history[--historyCount];
    history[historyCount] = nullptr;
    const int before = historyCount;
    if (!SwitchTo(previous->GetName()))
        return false;
    // Going back does not record the scene being left.
    if (historyCount > before)
        history[--historyCount] = nullptr;
    return true;
}

const char* SceneManager::GetCurrentSceneName() const
{
    return nameOf(current);
}

const char* SceneManager::GetNextSceneName() const
{
    return nameOf(pending);
}

const char* SceneManager::GetPreviousSceneName() const
{
    return nameOf(historyCount > 0 ? history[historyCount - 1] : nullptr);
}

const Scene* SceneManager::GetHistoryScene(int index) const
{
    return index >= 0 && index < historyCount ? history[index] : nullptr;
}

void SceneManager::Update()
{
    cp_assertGameThread("SceneManager::Update");
    if (pending) {
        // The scene being left still sees where the switch goes.
        if (current)
            current->Terminate();
        // Typing ends with the screen it was for: the keys belong to the next one at once.
        if (cp_getKeyboardState() == 1)
            cp_showKeyboard(false);
        // Terminate may have asked for another scene.
        current = pending;
        pending = nullptr;
        // A switch requested from Init waits for the next update.
        if (current)
            current->Init();
    }
    if (current)
        current->Update();
}

void SceneManager::Reset()
{
    cp_assertGameThread("SceneManager::Reset");
    if (current)
        current->Reset();
}

void SceneManager::Terminate()
{
    cp_assertGameThread("SceneManager::Terminate");
    if (current)
        current->Terminate();
}

void SceneManager::Draw()
{
    cp_assertGameThread("SceneManager::Draw");
    if (current)
        current->Draw();
}

void SceneManager::ReformatGraphics()
{
    cp_assertGameThread("SceneManager::ReformatGraphics");
    if (current)
        current->ReformatGraphics();
}

void SceneManager::Resize()
{
    cp_assertGameThread("SceneManager::Resize");
    if (current)
        current->Resize();
}

void SceneManager::RedrawGraphics()
{
    cp_assertGameThread("SceneManager::RedrawGraphics");
    if (current)
        current->RedrawGraphics();
}

void SceneManager::OnRetranslate()
{
    cp_assertGameThread("SceneManager::OnRetranslate");
    if (current)
        current->OnRetranslate();
}

int SceneManager::HandleEvent(const CP_EVENT& event)
{
    cp_assertGameThread("SceneManager::HandleEvent");
    return current ? current->HandleEvent(event) : 0;
}

void SceneManager::OnAlarm(const char* name)
{
    cp_assertGameThread("SceneManager::OnAlarm");
    if (current)
        current->OnAlarm(name);
}

int SceneManager::ConsoleCommand(const char* line)
{
    cp_assertGameThread("SceneManager::ConsoleCommand");
    return current ? current->ConsoleCommand(line) : 0;
}

void SceneManager::Forget(const Scene* scene)
{
    cp_assertGameThread("SceneManager::Forget");
    if (current == scene)
        current = nullptr;
    if (pending == scene)
        pending = nullptr;
    Scene** end = std::remove(history, history + historyCount, scene);
    std::fill(end, history + historyCount, nullptr);
    historyCount = int(end - history);
}

void SceneManager::pushHistory(Scene* scene)
{
    if (historyCount == kHistorySize) {
        std::copy(history + 1, history + kHistorySize, history);
        --historyCount;
    }
    history[historyCount++] = scene;
}
