// The file side of ParticleEmitter: the particleEmitterConfig reader and writer.
#include "ParticleEmitter.h"

#include "core/formats/base64.h"
#include "core/pathnames.h"
#include "core/formats/treeNesting.h"
#include "graphics/svg/svgXml.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_gzip.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace pt = boost::property_tree;

namespace {

// An embedded texture never inflates beyond this: the largest texture's pixels.
constexpr size_t kMaxInflatedTexture = size_t(ParticleEmitter::kMaxTextureSide) * ParticleEmitter::kMaxTextureSide * 4;

using Vector2 = ParticleEmitter::Vector2;
using Color4 = ParticleEmitter::Color4;

// Selects how an element is read and written: which member pointer of its table entry applies,
// which attributes it carries and how their text is parsed. A new kind needs a case in the
// switches of both readElements and WriteConfig.
enum class Kind {
    Ignored, // read by nobody, written as a fixed text
    Scalar,
    Pair,
    Colour,
    Count,   // maxParticles
    Integer, // emitterType and the blend factors
};

// One element of the file, in the order the writer produces them.
struct Element {
    const char* name;
    Kind kind;
    bool required;
    // For Scalar, Pair and Colour this goes to snprintf through formatted(), with a single double
    // as its argument, so it must hold exactly one floating-point conversion.
    const char* format; // numbers; the fixed text of an ignored element
    // An entry sets the one pointer that fits its kind. Ignored and Count set none; readElements
    // and WriteConfig reach maxParticles directly. Entries are filled by position, so reordering
    // these fields would break the table.
    float ParticleEmitter::*scalar = nullptr;
    Vector2 ParticleEmitter::*pair = nullptr;
    Color4 ParticleEmitter::*colour = nullptr;
    int32_t ParticleEmitter::*integer = nullptr;
};

using E = ParticleEmitter;
// One table drives both directions, so an entry added here is read and saved alike. All pairs,
// colours and integers are required; the scalars and the count are optional. Saving rounds to the
// decimals of the format: a speed of 1.234 is written as 1.23, while the life spans keep four
// decimals.
const Element kElements[] = {
    {"absolutePosition", Kind::Ignored, false, "0"},
    {"yCoordFlipped", Kind::Ignored, false, "1"},
    {"sourcePosition", Kind::Pair, true, "%.2f", nullptr, &E::sourcePosition},
    {"sourcePositionVariance", Kind::Pair, true, "%.2f", nullptr, &E::sourcePositionVariance},
    {"speed", Kind::Scalar, false, "%.2f", &E::speed},
    {"speedVariance", Kind::Scalar, false, "%.2f", &E::speedVariance},
    {"particleLifeSpan", Kind::Scalar, false, "%.4f", &E::particleLifeSpan},
    {"particleLifespanVariance", Kind::Scalar, false, "%.4f", &E::particleLifespanVariance},
    {"angle", Kind::Scalar, false, "%.2f", &E::angle},
    {"angleVariance", Kind::Scalar, false, "%.2f", &E::angleVariance},
    {"gravity", Kind::Pair, true, "%.2f", nullptr, &E::gravity},
    {"radialAcceleration", Kind::Scalar, false, "%.2f", &E::radialAcceleration},
    {"tangentialAcceleration", Kind::Scalar, false, "%.2f", &E::tangentialAcceleration},
    {"radialAccelVariance", Kind::Scalar, false, "%.2f", &E::radialAccelVariance},
    {"tangentialAccelVariance", Kind::Scalar, false, "%.2f", &E::tangentialAccelVariance},
    {"startColor", Kind::Colour, true, "%.2f", nullptr, nullptr, &E::startColor},
    {"startColorVariance", Kind::Colour, true, "%.2f", nullptr, nullptr, &E::startColorVariance},
    {"finishColor", Kind::Colour, true, "%.2f", nullptr, nullptr, &E::finishColor},
    {"finishColorVariance", Kind::Colour, true, "%.2f", nullptr, nullptr, &E::finishColorVariance},
    {"maxParticles", Kind::Count, false, "%u"},
    {"startParticleSize", Kind::Scalar, false, "%.2f", &E::startParticleSize},
    {"startParticleSizeVariance", Kind::Scalar, false, "%.2f", &E::startParticleSizeVariance},
    {"finishParticleSize", Kind::Scalar, false, "%.2f", &E::finishParticleSize},
    {"finishParticleSizeVariance", Kind::Scalar, false, "%.2f", &E::finishParticleSizeVariance},
    {"duration", Kind::Scalar, false, "%.2f", &E::duration},
    {"emitterType", Kind::Integer, true, "%d", nullptr, nullptr, nullptr, &E::emitterType},
    {"maxRadius", Kind::Scalar, false, "%.2f", &E::maxRadius},
    {"maxRadiusVariance", Kind::Scalar, false, "%.2f", &E::maxRadiusVariance},
    {"minRadius", Kind::Scalar, false, "%.2f", &E::minRadius},
    {"minRadiusVariance", Kind::Scalar, false, "%.2f", &E::minRadiusVariance},
    {"rotatePerSecond", Kind::Scalar, false, "%.2f", &E::rotatePerSecond},
    {"rotatePerSecondVariance", Kind::Scalar, false, "%.2f", &E::rotatePerSecondVariance},
    {"blendFuncSource", Kind::Integer, true, "%d", nullptr, nullptr, nullptr, &E::blendFuncSource},
    {"blendFuncDestination", Kind::Integer, true, "%d", nullptr, nullptr, nullptr, &E::blendFuncDestination},
    {"rotationStart", Kind::Scalar, false, "%.2f", &E::rotationStart},
    {"rotationStartVariance", Kind::Scalar, false, "%.2f", &E::rotationStartVariance},
    {"rotationEnd", Kind::Scalar, false, "%.2f", &E::rotationEnd},
    {"rotationEndVariance", Kind::Scalar, false, "%.2f", &E::rotationEndVariance},
};

// The position of a name is the index of its number in readElements, so these orders must match
// the order of x and y and of r, g, b and a there. The counts 1, 2 and 4 passed to readNumbers
// must match the lengths.
const char* const kValueAttribute[] = {"value"};
const char* const kPairAttributes[] = {"x", "y"};
const char* const kColourAttributes[] = {"red", "green", "blue", "alpha"};

bool parseDouble(const std::string& text, double& out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    // White space after the number is accepted, as strtod already accepts it before. Any other
    // leftover character makes the text fail, so "12px" is refused.
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
        ++end;
    // An empty text leaves end at begin and fails. The finite test refuses "inf" and "nan", which
    // strtod reads, and overflows such as "1e999".
    if (end == begin || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool parseFloat(const std::string& text, float& out)
{
    double v;
    // Checked while still a double, because narrowing a value beyond the float range is undefined:
    // "1e39" is finite as a double but is refused here. On failure the output is untouched.
    if (!parseDouble(text, v) || std::fabs(v) > double(__FLT_MAX__))
        return false;
    out = float(v);
    return true;
}

bool parseInteger(const std::string& text, int32_t& out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno only on a range error and never clears it, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r'))
        ++end;
    // Where long has 64 bits the explicit limits catch values too wide for int32_t; where it has
    // 32, ERANGE does. "12.5" fails because parsing stops at the point.
    if (end == begin || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = int32_t(v);
    return true;
}

// A decimal number, truncated, limited to what a count can hold.
bool parseCount(const std::string& text, uint32_t& out)
{
    double v;
    if (!parseDouble(text, v))
        return false;
    // The limits are tested before the cast, which is undefined for values out of range. "150.9"
    // gives 150, "-3" gives 0 and "1e12" gives UINT32_MAX, which SetMaxParticles later cuts to its
    // own limit.
    out = v <= 0 ? 0 : v >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(v);
    return true;
}

std::string attribute(const pt::ptree& element, const char* name)
{
    // A missing attribute and an empty one both come back as an empty string, which suits the
    // texture element; readText is for callers that must tell them apart. Boost keeps attributes
    // under the child "<xmlattr>".
    return element.get<std::string>(std::string("<xmlattr>.") + name, "");
}

// The text of one attribute; false naming what is missing.
bool readText(const pt::ptree& element, const char* name, std::string* text, std::string* why)
{
    const auto value = element.get_optional<std::string>(std::string("<xmlattr>.") + name);
    if (!value) {
        *why = std::string("no attribute ") + name;
        return false;
    }
    *text = *value;
    return true;
}

// Reads the attributes of one element as numbers into `values`; false naming what is wrong.
bool readNumbers(const pt::ptree& element, const char* const* names, int count, float* values, std::string* why)
{
    // Stops at the first bad attribute, with the earlier numbers already stored in values. Callers
    // therefore copy values into a field only after success.
    for (int i = 0; i < count; ++i) {
        std::string text;
        if (!readText(element, names[i], &text, why))
            return false;
        if (!parseFloat(text, values[i])) {
            *why = std::string("attribute ") + names[i] + " is not a number";
            return false;
        }
    }
    return true;
}

std::string formatted(const char* format, double value)
{
    // Room enough for any float: the largest has 39 digits before the point, so with a sign and
    // four decimals it takes 45 characters.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Inflates zlib or gzip data into a buffer that doubles until the output fits.
bool inflateTexture(const std::string& packed, std::vector<uint8_t>& out)
{
    // Doubling from 2048 (2^11) reaches the limit of 4096 * 4096 * 4 bytes (2^26) exactly, so at
    // most 16 sizes are tried. Each try inflates from the beginning again.
    for (size_t capacity = 2048; capacity <= kMaxInflatedTexture; capacity *= 2) {
        out.resize(capacity);
        const int n = cp_uncompress(packed.data(), int(packed.size()), out.data(), int(capacity));
        if (n >= 0) {
            out.resize(size_t(n));
            return true;
        }
        // Only -1 is taken to mean that the buffer was too small; any other negative result ends
        // the attempt at once.
        if (n != -1)
            return false;
    }
    return false;
}

} // namespace

bool ParticleEmitter::LoadFromFile(const char* path)
{
    if (!path)
        return false;
    // Set before parsing because loadTexture looks for an external image relative to directory.
    fileName = getFileName(path);
    directory = getFileDirectory(path);
    std::vector<char> bytes;
    if (!cp_readFile(path, bytes))
        return false;
    const std::string text(bytes.begin(), bytes.end());
    // Must come before read_xml, which recurses for every level of nesting and could exhaust the
    // stack on a very deep document.
    if (nestsTooDeeply(text.data(), text.size(), TreeSyntax::XML)) {
        cp_log("ParticleEmitter: %s is not an emitter configuration: nested too deeply\n", path);
        return false;
    }
    pt::ptree document;
    try {
        std::istringstream in(text);
        pt::read_xml(in, document, pt::xml_parser::no_comments);
    } catch (const pt::ptree_error& e) {
        cp_log("ParticleEmitter: %s is not an emitter configuration: %s\n", path, e.what());
        return false;
    }
    if (!ParseConfig(document)) {
        cp_log("ParticleEmitter: %s is refused\n", path);
        return false;
    }
    // ParseConfig stores the count without resizing anything. The pools are sized here, once the
    // new texture is in place, because the corners take their texture coordinates from it. Code
    // that calls ParseConfig directly has to do the same before Update.
    SetMaxParticles(maxParticles);
    // The emitter starts afresh: particles born under the previous configuration are dropped and
    // the carried time is cleared.
    active = true;
    timeAccumulator = 0;
    particleCount = 0;
    quadCount = 0;
    emitCounter = 0;
    elapsedTime = 0;
    return true;
}

bool ParticleEmitter::ParseConfig(const pt::ptree& document)
{
    const auto root = document.get_child_optional("particleEmitterConfig");
    if (!root) {
        cp_log("ParticleEmitter: no particleEmitterConfig element\n");
        return false;
    }
    // A configuration is applied whole or not at all: it is read once into a scratch emitter.
    std::string why;
    ParticleEmitter scratch;
    // readElements stores fields as it goes, so a failure halfway would leave a mixture; here that
    // mixture is thrown away with the scratch emitter.
    if (!scratch.readElements(*root, &why)) {
        cp_log("ParticleEmitter: %s\n", why.c_str());
        return false;
    }
    // Runs only once the elements are known to be good, and before SetBlendFunc, which checks
    // whether the texture has decoded pixels. A texture that fails to load does not make the
    // configuration fail.
    loadTexture(*root);
    // Reads the same tree that has just passed, so it meets the same values and its result needs
    // no check.
    readElements(*root, &why);
    SetBlendFunc(blendFuncSource, blendFuncDestination);
    // The rate that keeps a full pool alive: 200 particles living 2 s each need 100 births per
    // second.
    emissionRate = float(maxParticles) / particleLifeSpan;
    return true;
}

bool ParticleEmitter::readElements(const pt::ptree& root, std::string* why)
{
    for (const Element& e : kElements) {
        if (e.kind == Kind::Ignored)
            continue;
        const auto element = root.get_child_optional(e.name);
        if (!element) {
            // Only required elements end the reading. Pairs, colours and integers are all
            // required, so the defaults below need to cover just scalars and the count.
            if (e.required) {
                *why = std::string("no ") + e.name + " element";
                return false;
            }
            // A missing optional element sets its field to 0.
            if (e.scalar)
                this->*e.scalar = 0;
            else if (e.kind == Kind::Count)
                maxParticles = 0;
            continue;
        }
        bool ok = true;
        std::string problem, text;
        // Wide enough for the largest kind, the four channels of a colour.
        float v[4];
        switch (e.kind) {
        case Kind::Scalar:
            ok = readNumbers(*element, kValueAttribute, 1, v, &problem);
            if (ok)
                this->*e.scalar = v[0];
            break;
        case Kind::Pair:
            ok = readNumbers(*element, kPairAttributes, 2, v, &problem);
            if (ok)
                this->*e.pair = {v[0], v[1]};
            break;
        case Kind::Colour:
            ok = readNumbers(*element, kColourAttributes, 4, v, &problem);
            if (ok)
                this->*e.colour = {v[0], v[1], v[2], v[3]};
            break;
        case Kind::Count:
            // A missing attribute fills problem and skips the parse. Text that does not parse
            // leaves problem empty, and the message below then uses its general wording.
            ok = readText(*element, "value", &text, &problem) && parseCount(text, maxParticles);
            break;
        case Kind::Integer:
            ok = readText(*element, "value", &text, &problem) && parseInteger(text, this->*e.integer);
            break;
        case Kind::Ignored:
            break;
        }
        if (!ok) {
            *why = std::string(e.name) + ": " + (problem.empty() ? "the value is not a number" : problem);
            return false;
        }
    }
    return true;
}

void ParticleEmitter::loadTexture(const pt::ptree& root)
{
    const auto element = root.get_child_optional("texture");
    // A configuration without a texture element leaves the current texture in place.
    if (!element)
        return;
    const std::string name = attribute(*element, "name");
    const std::string data = attribute(*element, "data");
    std::vector<uint8_t> bytes;
    // Embedded data wins over a name when both are given. It is base64 around a compressed image
    // file, the reverse of what WriteConfig packs.
    if (!data.empty()) {
        const std::string packed = base64Decode(data);
        if (!inflateTexture(packed, bytes)) {
            cp_log("ParticleEmitter: the embedded texture does not inflate\n");
            // Unlike a missing external file, damaged embedded data removes the texture, so
            // SetBlendFunc then takes its path without a texture.
            texture.reset();
            return;
        }
    } else if (!name.empty()) {
        // A texture beside the configuration; a missing file keeps the texture there is.
        const std::string texturePath = joinContainedPath(directory, name.c_str(), "ParticleEmitter texture");
        std::vector<char> file;
        // An empty path means that joinContainedPath gave no usable location; like an unreadable
        // file, it leaves the old texture alone.
        if (texturePath.empty() || !cp_readFile(texturePath.c_str(), file))
            return;
        bytes.assign(file.begin(), file.end());
    } else {
        return;
    }
    // A new object replaces the pointer instead of changing the shared one, so copies of this
    // emitter keep the texture they had.
    texture = std::make_shared<Texture2D>(bytes.data(), bytes.size());
}

std::string ParticleEmitter::WriteConfig(const char* path, bool separateTexture) const
{
    std::string texturePath = path ? path : "";
    // Swaps a four-character ending for the image's: "fx/fire.pex" becomes "fx/fire.png". The size
    // test keeps a shorter path from wrapping the unsigned subtraction, and leaves just ".png".
    texturePath.resize(texturePath.size() >= 4 ? texturePath.size() - 4 : 0);
    texturePath += ".png";

    std::string textureName, textureData;
    const std::vector<uint8_t> none;
    const std::vector<uint8_t>& file = texture ? texture->fileBytes : none;
    if (separateTexture && texture) {
        // Although the method is const and returns text, this branch also writes the image to
        // disk. A failed write is only logged, and the configuration still names the file.
        if (!cp_writeFileAtomic(cp_path(texturePath.c_str()).c_str(), file.data(), file.size()))
            cp_log("ParticleEmitter: cannot write %s\n", texturePath.c_str());
        // Only the bare name is stored, since loadTexture joins it to the directory of the
        // configuration.
        textureName = getFileName(texturePath.c_str());
    } else if (!file.empty()) {
        std::vector<uint8_t> packed;
        for (size_t capacity = 2048;; capacity *= 2) {
            packed.resize(capacity);
            // Packs the original encoded image file, not the decoded pixels, so loading it again
            // goes through the same decoding. A negative result leads to another try with twice
            // the room.
            const int n = cp_compress(file.data(), int(file.size()), packed.data(), int(capacity));
            if (n >= 0) {
                packed.resize(size_t(n));
                break;
            }
        }
        // Only the bytes actually used are encoded, because packed was cut to the compressed size.
        textureData = base64Encode(packed.data(), packed.size());
    }

    std::string text = "\n<particleEmitterConfig>\n";
    // Elements have no text between the tags; everything is in the attributes, as in <speed
    // value="1.50"></speed>.
    auto line = [&text](const char* name, const std::string& attributes) {
        text += std::string("    <") + name + attributes + "></" + name + ">\n";
    };
    // The leading space separates attributes, so results can simply be joined: a name of x and a
    // value of 2.00 give x="2.00" with a space in front. Escaping keeps quotes in a file name from
    // ending the attribute.
    auto one = [](const char* name, const std::string& value) {
        return std::string(" ") + name + "=\"" + encodeXmlAttribute(value) + "\"";
    };
    for (const Element& e : kElements) {
        std::string attributes;
        switch (e.kind) {
        case Kind::Ignored:
            // For an ignored element the format field is itself the value and is never passed to
            // snprintf.
            attributes = one("value", e.format);
            break;
        case Kind::Scalar:
            attributes = one("value", formatted(e.format, this->*e.scalar));
            break;
        case Kind::Pair:
            attributes = one("x", formatted(e.format, (this->*e.pair).x)) + one("y", formatted(e.format, (this->*e.pair).y));
            break;
        case Kind::Colour: {
            const Color4& c = this->*e.colour;
            attributes = one("red", formatted(e.format, c.r)) + one("green", formatted(e.format, c.g)) +
                         one("blue", formatted(e.format, c.b)) + one("alpha", formatted(e.format, c.a));
            break;
        }
        case Kind::Count:
            // This is the count after SetMaxParticles has limited it, so a loaded file that asked
            // for more is saved with the reduced number.
            attributes = one("value", std::to_string(maxParticles));
            break;
        case Kind::Integer:
            attributes = one("value", std::to_string(this->*e.integer));
            break;
        }
        line(e.name, attributes);
    }
    // Written even without a texture, with both attributes empty; loadTexture treats that like a
    // missing element.
    line("texture", one("name", textureName) + one("data", textureData));
    text += "</particleEmitterConfig>";
    return text;
}

bool ParticleEmitter::SaveToFile(const char* path, bool separateTexture)
{
    if (!path)
        return false;
    // The remembered name changes even if the write below fails; directory stays as it was.
    fileName = getFileName(path);
    // With a separate texture the image is written during this call, before the configuration that
    // refers to it. The returned result covers the configuration file alone.
    const std::string text = WriteConfig(path, separateTexture);
    return cp_writeFileAtomic(cp_path(path).c_str(), text.data(), text.size());
}
