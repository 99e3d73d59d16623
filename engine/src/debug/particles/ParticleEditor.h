// The tool "particle_editor": edits one particle emitter of the particleEmitterConfig format
// (".pex"), shows it running in a preview window, opens and saves emitter files and textures
// through the file dialog, opens the sample emitters of the engine's documentation folder, and
// can take over one of the emitters the engine has loaded (the common emitter list), so that
// edits reach the running game: each frame the editor's configuration is copied into the
// linked emitter, whose running state stays its own.
//
// The state is process-wide and kept while the window is closed; the editor's emitter keeps
// running unless paused. Game thread only.
#pragma once

#include "graphics/particles/ParticleEmitter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FilePicker;

struct ParticleEditor {
    enum class FileAction { None, OpenEmitter, SaveEmitter, LoadTexture, ExportTexture };

    ParticleEditor();
    ~ParticleEditor();

    // Back to the state at start; the emitter lets go of its texture.
    void Reset();

    // The menu and button actions.
    void NewEmitter();
    void OpenCommonEmitter(int index);
    void OpenSampleEmitter(const std::string& name);
    // The sample folder's ".pex" files (any letter case), in listing order.
    void ScanSamples();
    // Sets up the file dialog for an action; the window opens it.
    void RequestFile(FileAction action);

    // The four file actions, on the dialog's chosen path.
    void OpenEmitterFile(const std::string& path);
    bool SaveEmitterFile(const std::string& path);
    bool LoadTextureFile(const std::string& path);
    bool ExportTextureFile(const std::string& path);

    // A changed pool size or lifespan changes the emission rate, as loading the file would.
    void ApplyMaxParticles(int count);
    void UpdateEmissionRate();
    void SetBlendFactors(int source, int destination);
    // A stopped emitter with no live particle starts again while loop playback is on.
    void KeepLooping();
    // Copies the configuration into the linked emitter of the common list.
    void UpdateLink();

    FilePicker& Picker();
    const std::map<int, std::string>& BlendNames();

    ParticleEmitter emitter;
    int linkedEmitter = -1;
    bool paused = false;
    bool loopPlayback = true;
    float previewZoom = 1.0f;
    float particleTint[4] = {1, 1, 1, 1};
    float previewBackground[4] = {0.06f, 0.06f, 0.06f, 0.94f};
    bool outputTexturePng = false;
    std::string fileNameText;
    std::vector<std::string> sampleNames;
    bool sampleMenuScanned = false;
    bool sampleWindowOpen = false;
    FileAction pendingAction = FileAction::None;
    bool pickerRequested = false;

private:
    std::unique_ptr<FilePicker> picker;
    std::map<int, std::string> blendNames;
};

ParticleEditor& getParticleEditor();
// The sample emitters: the engine's documentation folder beside the program's resources.
std::string getParticleSampleFolder();

// Draws the editor window, the preview window and, when open, the sample window, then keeps
// the linked emitter in step.
void particleEditorDBToolCallback(bool* open);
