/*
 * Builds particle emitter test data: configuration text from a table of defaults overlaid with the
 * caller's changes, and PNG bytes made by a round trip through a temporary file. The packed form
 * of such bytes is an attribute text, so it can go back in as one of the changes and give a
 * configuration that carries its own picture.
 */
#include "particleConfigs.h"

#include "core/formats/base64.h"
#include "platform/files/cp_gzip.h"
#include "platform/files/cp_png.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

std::string particleConfig(const ConfigElements& changes)
{
    ConfigElements elements = {
        {"sourcePosition", "x=\"0\" y=\"0\""},
        {"sourcePositionVariance", "x=\"0\" y=\"0\""},
        {"speed", "value=\"0\""},
        {"particleLifeSpan", "value=\"2\""},
        {"angle", "value=\"0\""},
        {"gravity", "x=\"0\" y=\"0\""},
        {"startColor", "red=\"1\" green=\"1\" blue=\"1\" alpha=\"1\""},
        {"startColorVariance", "red=\"0\" green=\"0\" blue=\"0\" alpha=\"0\""},
        {"finishColor", "red=\"1\" green=\"1\" blue=\"1\" alpha=\"1\""},
        {"finishColorVariance", "red=\"0\" green=\"0\" blue=\"0\" alpha=\"0\""},
        {"maxParticles", "value=\"100\""},
        {"startParticleSize", "value=\"8\""},
        {"finishParticleSize", "value=\"8\""},
        {"duration", "value=\"-1\""},
        {"emitterType", "value=\"0\""},
        {"blendFuncSource", "value=\"770\""},
        {"blendFuncDestination", "value=\"771\""},
    };
    // Assigning through [] also adds names the table lacks, so a test can bring in an extra
    // element. The map is sorted, so elements come out in name order, not in the order listed
    // above.
    for (const auto& [name, attributes] : changes)
        elements[name] = attributes;
    std::string text = "<particleEmitterConfig>\n";
    for (const auto& [name, attributes] : elements)
        if (!attributes.empty())
            text += "  <" + name + " " + attributes + "/>\n";
    return text + "</particleEmitterConfig>\n";
}

std::vector<unsigned char> pngFileBytes(int width, int height)
{
    // The process id keeps test programs running at once apart. Calls within one process share the
    // path, so they must not overlap.
    const std::string path = std::filesystem::temp_directory_path() / ("kv-particle-" + std::to_string(getpid()) + ".png");
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 128);
    const PixelFormat rgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    cp_savePNG(path.c_str(), width, height, width * 4, rgba, pixels.data(), nullptr);
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

std::string embeddedTexture(const std::vector<unsigned char>& file)
{
    // PNG data is already deflated and may grow when packed again; the spare 1024 bytes leave room
    // for that.
    std::vector<unsigned char> packed(file.size() + 1024);
    const int n = cp_compress(file.data(), int(file.size()), packed.data(), int(packed.size()));
    return "name=\"\" data=\"" + base64Encode(packed.data(), size_t(n)) + "\"";
}
