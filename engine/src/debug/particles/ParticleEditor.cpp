/*
 * Holds the particle editor's state and carries out its actions on one emitter of its own. New,
 * open and sample actions replace that emitter and start it; file actions go through one shared
 * dialog, which RequestFile sets up and whose accept callback runs the pending action. An emitter
 * taken from the common list is edited as a copy, and UpdateLink writes the settings back to the
 * original. Each action that replaces the emitter also sets the link, so edits never reach an
 * emitter that is no longer meant.
 */
#include "ParticleEditor.h"

#include "debug/editor/FilePicker.h"

#include "common/art/commonParticles.h"
#include "core/pathnames.h"
#include "platform/cp_app.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

ParticleEditor g_editor;

// On failure the output is left untouched.
bool readFileBytes(const std::string& path, std::vector<uint8_t>* bytes)
{
    // Only a regular file: the picked name may be a pipe, whose opening would wait for a writer.
    std::vector<char> read;
    if (!cp_readFile(path.c_str(), read))
        return false;
    bytes->assign(read.begin(), read.end());
    return true;
}

} // namespace

ParticleEditor& getParticleEditor()
{
    return g_editor;
}

std::string getParticleSampleFolder()
{
    return cp_getSystemPath(CP_PATH_DATA, "../../engine/docs/pex_samples/");
}

ParticleEditor::ParticleEditor() = default;
ParticleEditor::~ParticleEditor() = default;

// Assigning a fresh emitter drops the old one's share of its texture. The file name, zoom, colours
// and other window settings are not touched.
void ParticleEditor::Reset()
{
    cp_assertGameThread("ParticleEditor::Reset");
    emitter = ParticleEmitter();
    linkedEmitter = -1;
    paused = false;
    pendingAction = FileAction::None;
    pickerRequested = false;
}

// The link is cut before the emitter is replaced; otherwise the next UpdateLink would write the
// blank settings into the game's emitter.
void ParticleEditor::NewEmitter()
{
    cp_assertGameThread("ParticleEditor::NewEmitter");
    emitter.Stop();
    linkedEmitter = -1;
    emitter = ParticleEmitter();
    emitter.Start();
}

void ParticleEditor::OpenEmitterFile(const std::string& path)
{
    cp_assertGameThread("ParticleEditor::OpenEmitterFile");
    emitter.Stop();
    linkedEmitter = -1;
    emitter = ParticleEmitter(path.c_str());
    emitter.Start();
    fileNameText = path;
}

// The editor works on a copy that it starts itself. An index without an emitter leaves the editor
// as it was.
void ParticleEditor::OpenCommonEmitter(int index)
{
    const ParticleEmitter* source = getCommonParticleEmitter(index);
    if (!source)
        return;
    emitter.Stop();
    linkedEmitter = index;
    emitter = *source;
    emitter.Start();
    fileNameText = getCommonParticleEmitterName(*getCommonParticleEmitters()[size_t(index)]);
}

void ParticleEditor::OpenSampleEmitter(const std::string& name)
{
    OpenEmitterFile(cp_path((getParticleSampleFolder() + "/" + name).c_str()));
}

void ParticleEditor::ScanSamples()
{
    // Cleared first, so a folder that cannot be opened gives an empty list and not the old one.
    sampleNames.clear();
    CP_DIR* folder = cp_opendir(getParticleSampleFolder().c_str());
    if (!folder)
        return;
    while (const CP_DIRENT* entry = cp_readdir(folder))
        if (!cp_isDirEntry(entry) && strcasecmp(getFileExtension(entry->name).c_str(), ".pex") == 0)
            sampleNames.push_back(entry->name);
    cp_closedir(folder);
}

// The dialog is made on first use and belongs to the editor, so the callback that captures the
// editor cannot outlive it.
FilePicker& ParticleEditor::Picker()
{
    if (!picker) {
        picker = std::make_unique<FilePicker>("Open File");
        picker->acceptLabel = "Open";
        picker->mustExist = true;
    }
    return *picker;
}

// Loads the dialog with the action's row of the table and remembers the action for the callback.
// As there is one dialog, a new request replaces the one before it. The flag set at the end tells
// the window to open the popup.
void ParticleEditor::RequestFile(FileAction action)
{
    static const struct {
        FileAction action;
        const char* title;
        const char* accept;
        bool mustExist;
        const char* pattern;
    } kDialogs[] = {
        {FileAction::OpenEmitter, "Open PEX File", "Open", true, "*.pex"},
        {FileAction::SaveEmitter, "Save PEX File", "Save", false, "*.pex"},
        {FileAction::LoadTexture, "Open Image File", "Open", true, "*.png"},
        {FileAction::ExportTexture, "Save Image File", "Save", false, "*.png"},
    };
    FilePicker& dialog = Picker();
    for (const auto& d : kDialogs) {
        if (d.action != action)
            continue;
        dialog.title = d.title;
        dialog.acceptLabel = d.accept;
        dialog.mustExist = d.mustExist;
        dialog.filters = {d.pattern, "*.*"};
        dialog.filterIndex = 0;
    }
    if (action == FileAction::SaveEmitter)
        dialog.SetFileName(getFileName(fileNameText.c_str()));
    // Suggests a name after the emitter: "smoke.pex" gives "smoke.png", and an empty name gives
    // "texture.png".
    if (action == FileAction::ExportTexture)
        dialog.SetFileName((fileNameText.empty() ? std::string("texture") : getFileStem(fileNameText.c_str())) + ".png");
    pendingAction = action;
    dialog.onAccept = [this] {
        const std::string path = cp_path(Picker().GetFullPath().c_str());
        switch (pendingAction) {
        case FileAction::OpenEmitter:
            OpenEmitterFile(path);
            break;
        case FileAction::SaveEmitter:
            SaveEmitterFile(path);
            break;
        case FileAction::LoadTexture:
            LoadTextureFile(path);
            break;
        case FileAction::ExportTexture:
            ExportTextureFile(path);
            break;
        case FileAction::None:
            break;
        }
        // Cleared after the action, so accepting again without a new request does nothing.
        pendingAction = FileAction::None;
    };
    pickerRequested = true;
}

bool ParticleEditor::SaveEmitterFile(const std::string& path)
{
    cp_assertGameThread("ParticleEditor::SaveEmitterFile");
    const bool saved = emitter.SaveToFile(path.c_str(), outputTexturePng);
    if (!saved)
        cp_log("Particle editor: cannot save %s\n", path.c_str());
    return saved;
}

bool ParticleEditor::LoadTextureFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, &bytes))
        return false;
    // A new object is made because the old texture may be shared with the linked emitter, which
    // receives the pointer in UpdateLink.
    auto texture = std::make_shared<ParticleEmitter::Texture2D>(bytes.data(), bytes.size());
    // A file that is no picture leaves the texture the emitter had.
    if (!texture->loaded)
        return false;
    emitter.texture = std::move(texture);
    emitter.SetMaxParticles(emitter.maxParticles); // the quads take the new texture's extent
    return true;
}

bool ParticleEditor::ExportTextureFile(const std::string& path)
{
    if (!emitter.texture)
        return false;
    FILE* file = cp_fopenForWriting(path.c_str(), "wb");
    if (!file)
        return false;
    const std::vector<uint8_t>& bytes = emitter.texture->fileBytes;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed first, so it is closed even after a short write, and an error that shows
    // only when the buffer is flushed still counts as a failure.
    return std::fclose(file) == 0 && written;
}

// The rate at which births replace deaths in a full pool: 500 particles living 2 seconds need 250
// a second.
void ParticleEditor::UpdateEmissionRate()
{
    emitter.emissionRate = float(emitter.maxParticles) / emitter.particleLifeSpan;
}

void ParticleEditor::ApplyMaxParticles(int count)
{
    // Clamped before the conversion, since -1 would become 4294967295 as an unsigned count.
    emitter.SetMaxParticles(uint32_t(std::max(count, 0)));
    UpdateEmissionRate();
}

void ParticleEditor::SetBlendFactors(int source, int destination)
{
    emitter.SetBlendFunc(source, destination);
}

// Waiting for the count to reach zero lets the last particles die out before the next round.
void ParticleEditor::KeepLooping()
{
    if (loopPlayback && !emitter.active && emitter.particleCount == 0)
        emitter.active = true;
}

// Saves the target's running state, assigns the whole emitter over it and puts the saved state
// back. A running-state field added to ParticleEmitter must be added to both halves, or the
// editor's value would overwrite the game's in each frame.
void ParticleEditor::UpdateLink()
{
    ParticleEmitter* target = getCommonParticleEmitter(linkedEmitter);
    if (!target || target == &emitter)
        return;
    // The configuration follows the editor; the running state stays the game's.
    const bool active = target->active;
    const float emitCounter = target->emitCounter, elapsedTime = target->elapsedTime;
    const double timeAccumulator = target->timeAccumulator;
    const int32_t particleCount = target->particleCount, quadCount = target->quadCount;
    // Moved out, not copied, because the assignment below replaces the target's buffers anyway.
    std::vector<ParticleEmitter::Particle> particles = std::move(target->particles);
    std::vector<ParticleEmitter::Quad> quads = std::move(target->quads);
    const std::string fileName = target->fileName, directory = target->directory;
    // Holding the old texture keeps it alive, so the pointer comparison below reliably shows a
    // change.
    const std::shared_ptr<ParticleEmitter::Texture2D> texture = target->texture;
    const uint32_t poolSize = emitter.maxParticles;
    *target = emitter;
    target->active = active;
    target->emitCounter = emitCounter;
    target->elapsedTime = elapsedTime;
    target->timeAccumulator = timeAccumulator;
    target->particles = std::move(particles);
    target->quads = std::move(quads);
    target->particleCount = particleCount;
    // No more quads than live particles may be drawn: 12 quads with 9 particles become 9.
    target->quadCount = std::min(quadCount, particleCount);
    target->fileName = fileName;
    target->directory = directory;
    // A changed pool size reshapes the game's own buffers; a new texture gives the quads its
    // extent.
    if (target->particles.size() != poolSize || target->quads.size() != poolSize || target->texture != texture)
        target->SetMaxParticles(poolSize);
    // Repeated because SetMaxParticles may have changed the counts.
    target->quadCount = std::min(target->quadCount, target->particleCount);
}

// Filled on first use. The keys are the OpenGL blend factors, and the ordered map lists them in
// ascending order.
const std::map<int, std::string>& ParticleEditor::BlendNames()
{
    if (blendNames.empty())
        blendNames = {{0, "ZERO"},         {1, "ONE"},          {768, "SRCCOLOR"},  {769, "INV_SRCCOLOR"},
                      {770, "SRCALPHA"},   {771, "INV_SRCALPHA"}, {772, "DSTALPHA"}, {773, "INV_DSTALPHA"},
                      {774, "DSTCOLOR"},   {775, "INV_DSTCOLOR"}};
    return blendNames;
}
