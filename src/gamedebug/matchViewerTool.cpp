// The "Match Viewer" window: a user's matches stored on the backend, found with the master key,
// sorted by any column and replayed as that user; and the backend the whole game talks to. The
// key and the user's password are typed here at run time, shown as stars, and wiped when the
// tool closes; the replay's session ends when the game leaves the match or the tool closes.
#include "gameDBTools.h"
#include "matchViewer.h"

#include "debug/DebugTools.h"
#include "debug/commonDBTools.h"
#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendService.h"
#include "platform/cp_log.h"
#include "scene/SceneManager.h"
#include "text/layout/passwordFields.h"

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A text from the server is drawn at most this long.
constexpr size_t kLongestCell = 64;

struct MatchViewerWindow {
    char server[128] = {};
    char appId[128] = {};
    // The popup edits copies, so that Cancel changes nothing.
    char newServer[128] = {};
    char newAppId[128] = {};
    char masterKey[128] = {};
    char password[128] = {};
    char username[32] = {};
    std::string searched; // the user whose matches are listed
    std::string error = "Unknown Error";
    bool showError = false;
    std::vector<InternetMatch> matches;
    bool descending[4] = {};
    MatchViewerReplay replay;
};

// While the key or the password field has the keyboard, no keystroke is forwarded to another
// machine (remote input).
std::atomic<bool> g_secretFieldActive{false};

bool isSecretFieldActive(const void*)
{
    return g_secretFieldActive;
}

MatchViewerWindow& window()
{
    static MatchViewerWindow state;
    return state;
}

void copyText(char* buffer, size_t size, const std::string& text)
{
    std::snprintf(buffer, size, "%s", text.c_str());
}

// The address and application of the backend the game talks to now.
void readBackend(MatchViewerWindow& state)
{
    const std::shared_ptr<ParseOnlineService> backend = getParseOnlineService();
    copyText(state.server, sizeof state.server, backend ? backend->restRoot() : "");
    copyText(state.appId, sizeof state.appId, backend ? backend->applicationId() : "");
}

void forgetSecrets(MatchViewerWindow& state)
{
    g_secretFieldActive = false;
    state.replay.End();
    wipeSecret(state.masterKey, sizeof state.masterKey);
    wipeSecret(state.password, sizeof state.password);
}

void cell(const std::string& text)
{
    const size_t length = std::min(text.size(), kLongestCell);
    ImGui::TextUnformatted(text.data(), text.data() + length);
    ImGui::NextColumn();
}

bool isWebAddress(const char* text)
{
    return std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0;
}

void changeServerPopup(MatchViewerWindow& state)
{
    if (!ImGui::BeginPopupModal("Change Server", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ImGui::PushItemWidth(400);
    ImGui::InputText("API URL", state.newServer, sizeof state.newServer, ImGuiInputTextFlags_AutoSelectAll);
    ImGui::InputText("App ID", state.newAppId, sizeof state.newAppId, ImGuiInputTextFlags_AutoSelectAll);
    ImGui::PopItemWidth();
    if (ImGui::Button("Change")) {
        std::string root = state.newServer;
        while (!root.empty() && root.back() == '/')
            root.pop_back();
        if (isWebAddress(root.c_str()) && state.newAppId[0]) {
            // The old backend's session ends with its replay; later requests go to the new one.
            state.replay.End();
            setParseOnlineService(makeParseOnlineService(root, state.newAppId));
            cp_log("Match Viewer: the game's backend is now %s\n", root.c_str());
            readBackend(state);
        } else {
            state.error = "The API URL must begin with http:// or https:// and the App ID must be set.";
            state.showError = true;
            cp_log("Match Viewer: %s\n", state.error.c_str());
        }
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel"))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void findMatches(MatchViewerWindow& state)
{
    state.matches.clear();
    const std::shared_ptr<ParseOnlineService> backend = getParseOnlineService();
    MatchViewerSearch search;
    if (backend)
        search = matchViewerFindMatches(*backend, state.username, state.masterKey);
    else
        search.error = "No backend is configured.";
    state.matches = std::move(search.matches);
    state.searched = state.username;
    cp_log("Match Viewer: %d matches of %s\n", int(state.matches.size()), state.username);
    if (!search.error.empty()) {
        state.error = search.error;
        cp_log("Match Viewer: %s\n", state.error.c_str());
        ImGui::OpenPopup("Error");
    }
}

void matchTable(MatchViewerWindow& state)
{
    static const char* const headers[] = {"Match ID", "Opponent", "Turn", "Updated At"};
    static const float widths[] = {95, 140, 45, 185};
    ImGui::Columns(5, "matches", true);
    static bool sized = false;
    for (int column = 0; !sized && column < 4; ++column)
        ImGui::SetColumnWidth(column, widths[column]);
    sized = true;
    for (int column = 0; column < 4; ++column) {
        if (ImGui::Selectable(headers[column])) {
            state.descending[column] = !state.descending[column];
            matchViewerSort(state.matches, MatchViewerColumn(column), state.descending[column]);
        }
        ImGui::NextColumn();
    }
    ImGui::TextUnformatted("");
    ImGui::NextColumn();
    for (const InternetMatch& match : state.matches) {
        ImGui::Separator();
        cell(match.id);
        cell(match.getOpponentString("username", "NOT SET"));
        ImGui::Text("%i", int(match.turn));
        ImGui::NextColumn();
        cell(match.lastCommittedAt);
        if (match.turn < 3) {
            ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(128, 128, 128, 255));
            ImGui::Button("No Replay Yet");
            ImGui::PopStyleColor();
        } else {
            char label[48];
            std::snprintf(label, sizeof label, "Replay##%p", static_cast<const void*>(&match));
            if (ImGui::Button(label)) {
                state.replay.Start(match, state.searched, state.password);
                wipeSecret(state.password, sizeof state.password);
                ImGui::OpenPopup("Loading");
            }
        }
        ImGui::NextColumn();
    }
    ImGui::Columns(1);
}

void loadingPopup(const MatchViewerWindow& state)
{
    if (!ImGui::BeginPopupModal("Loading", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    ImGui::TextUnformatted("Loading");
    if (!state.replay.IsLoading())
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

} // namespace

void endMatchViewerReplay()
{
    // The log-out has up to this long to reach the server before the network ends.
    constexpr int kQuitLogOutMs = 5000;
    window().replay.End(kQuitLogOutMs);
}

void registerMatchViewerTool()
{
    getDebugTools().RegisterTool("match_viewer", matchViewerDBToolCallback, "Match Viewer.");
    getDebugTools().SetClosedCallback("match_viewer", [] { forgetSecrets(window()); });
    static const bool listed = (addPasswordField(&window(), isSecretFieldActive), true);
    (void)listed;
}

void matchViewerDBToolCallback(bool* open)
{
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    MatchViewerWindow& state = window();
    static const bool once = (readBackend(state), true);
    (void)once;
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(600, 600), ImGuiCond_Once);
    ImGui::Begin("Match Viewer", open);

    ImGui::Text("Server: %s", state.server);
    ImGui::SameLine();
    bool changeServer = false;
    if (ImGui::Button("Change")) {
        changeServer = true;
        std::memcpy(state.newServer, state.server, sizeof state.server);
        std::memcpy(state.newAppId, state.appId, sizeof state.appId);
        ImGui::OpenPopup("Change Server");
    }
    changeServerPopup(state);

    ImGui::InputText("Master Key", state.masterKey, sizeof state.masterKey,
                     ImGuiInputTextFlags_Password | ImGuiInputTextFlags_AutoSelectAll);
    bool secretActive = ImGui::IsItemActive();
    ImGui::InputText("Password", state.password, sizeof state.password,
                     ImGuiInputTextFlags_Password | ImGuiInputTextFlags_AutoSelectAll);
    g_secretFieldActive = secretActive || ImGui::IsItemActive();
    const bool entered = ImGui::InputText("Username", state.username, sizeof state.username,
                                          ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if (ImGui::Button("Find Matches") || entered)
        findMatches(state);

    if (!state.matches.empty())
        matchTable(state);

    if (state.showError) {
        ImGui::OpenPopup("Error");
        state.showError = false;
    }
    if (ImGui::BeginPopupModal("Error", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(state.error.c_str());
        if (ImGui::Button("OK"))
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    loadingPopup(state);
    ImGui::End();

    if (changeServer && std::strcmp(getSceneManager().GetCurrentSceneName(), "TITLE") != 0)
        getSceneManager().SwitchTo("TITLE");
    // The replay changes scenes, so it steps after the window; it goes on watching the match
    // once started, so that its session ends when the game leaves the match.
    const std::string failure = state.replay.Step();
    if (!failure.empty()) {
        state.error = failure;
        state.showError = true;
        cp_log("Match Viewer: %s\n", failure.c_str());
    }
}
