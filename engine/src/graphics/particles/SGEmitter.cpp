/*
 * Turns a scrambled emitter file into definitions appended to an SGEmitterList. LoadFile reads and
 * de-scrambles the bytes, ends them with a NUL and passes them to ParseRecords, which keeps one
 * current tag and moves forward through the text. An EMITTER tag opens a definition, and the NODE
 * tags after it become its nodes through readNode. A node that names an effect also loads it
 * through the shared particleEffectLinks table, and the index it receives stays held until
 * SGEmitterList::Clear releases it.
 */
#include "SGEmitter.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/particles/SGEmitterList.h"
#include "graphics/particles/particleEffectLinks.h"
#include "core/formats/descramble.h"
#include "core/pathnames.h"
#include "core/tokens.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_contentFault.h"
#include "platform/files/cp_path.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool isTag(const XmlTag& tag, const char* name)
{
    return std::strcmp(tag.name, name) == 0;
}

// The absent value stands in only for a missing attribute. One that is present but not numeric
// reads as 0, and "12px" reads as 12.
int intAttribute(const XmlTag& tag, const char* name, int absent)
{
    const char* value = tag.Attribute(name);
    return value ? std::atoi(value) : absent;
}

double doubleAttribute(const XmlTag& tag, const char* name, double absent)
{
    const char* value = tag.Attribute(name);
    return value ? std::atof(value) : absent;
}

// True when any attribute of that name says "TRUE" or "true".
bool flagAttribute(const XmlTag& tag, const char* name)
{
    // Other spellings, such as "True" or "1", count as false. When the name is repeated, one true
    // value is enough.
    for (int i = 0; i < tag.count; ++i)
        if (std::strcmp(tag.attributes[i].name, name) == 0 &&
            (std::strcmp(tag.attributes[i].value, "TRUE") == 0 || std::strcmp(tag.attributes[i].value, "true") == 0))
            return true;
    return false;
}

void readEffect(const XmlTag& tag, const char* file, SGEmitterNodeDef& node)
{
    // Effect files are content of the resource folder and stay inside it.
    const ParticleEffectLinks& effects = particleEffectLinks();
    // A refused file, or a table without a load entry, leaves effectTemplate at -1, and AddNode
    // then starts no effect. The remaining attributes are read all the same.
    if (!isContainedPath(file))
        cp_log("SGEmitter: the effect \"%s\" is outside the resource folder and is refused\n", file);
    else if (effects.load)
        node.effectTemplate = effects.load(file, true);
    // From here absent attributes replace the struct's defaults: a record without pexR gets 0
    // instead of 255, one without pexLoopDuration gets 0 instead of 1, and missing flags become
    // false.
    node.effectChannel = intAttribute(tag, "pexChannel", 0);
    node.effectLoopDuration = doubleAttribute(tag, "pexLoopDuration", 0);
    node.effectResetAtLoop = flagAttribute(tag, "pexResetAtLoopFlag");
    node.effectEndDuration = doubleAttribute(tag, "pexEndDuration", 0);
    node.effectR = intAttribute(tag, "pexR", 0);
    node.effectG = intAttribute(tag, "pexG", 0);
    node.effectB = intAttribute(tag, "pexB", 0);
    node.effectA = intAttribute(tag, "pexA", 0);
    node.effectOffsetMode = flagAttribute(tag, "pexOffsetModeFlag");
    node.effectInheritSprayAngle = flagAttribute(tag, "pexInheritSprayAngleFlag");
}

SGEmitterNodeDef readNode(const XmlTag& tag, const BankFile* bank, const char* emitterName)
{
    SGEmitterNodeDef node;
    // An absent parent reads as 0, which means the first node and not "none"; only -1 gives none.
    // For the first node itself, AddNode turns that 0 into no parent.
    node.parentIndex = intAttribute(tag, "pivitParent", 0);
    node.pivotAngle = doubleAttribute(tag, "pivitAngle", 0);
    node.pivotRotationSpeed = doubleAttribute(tag, "pivitRotationSpeed_DPS", 0);
    node.distance = doubleAttribute(tag, "pivitDistance", 0);
    node.distanceMin = doubleAttribute(tag, "pivitDistanceMin", 0);
    node.distanceMax = doubleAttribute(tag, "pivitDistanceMax", 0);
    node.distanceSpeed = doubleAttribute(tag, "pivitDistanceSpeed_PPS", 0);
    node.particlesPerSecond = doubleAttribute(tag, "particlesPerSecond", 0);
    // The cap bounds the work of the spray loop. At 20000 a second the interval is 0.05 ms, so a
    // step of 10 ms adds about 200 particles for the node.
    if (node.particlesPerSecond > SGEmitter::kMaxParticlesPerSecond) {
        cp_log("SGEmitter: a node of \"%s\" sprays %g particles a second; %g are kept\n", emitterName,
               node.particlesPerSecond, SGEmitter::kMaxParticlesPerSecond);
        node.particlesPerSecond = SGEmitter::kMaxParticlesPerSecond;
    }
    node.lowSpeed = doubleAttribute(tag, "particleLowSpeed_PPS", 0);
    node.highSpeed = doubleAttribute(tag, "particleHighSpeed_PPS", 0);
    node.r = intAttribute(tag, "r", 0);
    node.g = intAttribute(tag, "g", 0);
    node.b = intAttribute(tag, "b", 0);
    node.a = intAttribute(tag, "a", 0);
    // Without a bank the image stays null. The centred handle is set on the image itself, not on
    // the node.
    if (bank) {
        const char* imageName = tag.Attribute("image");
        node.image = imageName ? bank->GetImage(imageName) : nullptr;
        if (node.image)
            node.image->SetCenterHandle();
    }
    node.sprayAngle = doubleAttribute(tag, "sprayAngle", 0);
    node.sprayRotationSpeed = doubleAttribute(tag, "sprayRotationSpeed_DPS", 0);
    node.spraySpread = doubleAttribute(tag, "spraySpread", 0);
    node.emitLength = doubleAttribute(tag, "emitLength", 0);
    node.pauseLength = doubleAttribute(tag, "pauseLength", 0);
    node.matchSpeed = flagAttribute(tag, "matchSpeedFlag");
    // Without this attribute the struct's defaults stand, including the -1 that means no effect.
    if (const char* effect = tag.Attribute("pexFilename"))
        readEffect(tag, effect, node);
    return node;
}

void setName(SGEmitter& emitter, const XmlTag& tag)
{
    const char* name = tag.Attribute("name");
    // A nameless record is still kept, so the nodes that follow it have a definition to go into.
    if (!name) {
        cp_log("SGEmitter: an EMITTER has no name\n");
        name = "";
    }
    const size_t length = std::strlen(name);
    if (length > size_t(SGEmitter::kMaxNameLength))
        cp_log("SGEmitter: the name \"%s\" is longer than %i characters and is cut\n", name, SGEmitter::kMaxNameLength);
    // The buffer holds 55 characters and the NUL, and snprintf cuts to fit. SGEmitterList::Add
    // compares whole strings, so a cut definition is found by its cut name and not by the full
    // one.
    std::snprintf(emitter.name, sizeof emitter.name, "%s", name);
}

} // namespace

bool SGEmitter::LoadFile(SGEmitterList& list, const char* path, const BankFile* bank)
{
    if (!path)
        return false;
    std::vector<char> bytes;
    if (!cp_readFile(cp_path(path).c_str(), bytes))
        return false;
    if (!descrambleBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), path)) {
        cp_contentFault(path, "SGEmitter: %s cannot be descrambled\n", path);
        return false;
    }
    // ParseRecords measures the text with strlen, and file bytes bring no terminator of their own.
    // The added byte is also why the check below asks for a size above 1: an empty file that gets
    // this far succeeds and adds nothing.
    bytes.push_back('\0');
    // The list may already hold definitions from other files, so success is judged by growth, not
    // by the list being non-empty.
    const size_t before = list.definitions.size();
    ParseRecords(list, bytes.data(), bank);
    // A file of emitters that yields none is broken (garbage, or a file of another kind).
    if (list.definitions.size() == before && bytes.size() > 1) {
        cp_contentFault(path, "SGEmitter: %s holds no EMITTER that can be read\n", path);
        return false;
    }
    return true;
}

// The result is true on both paths, even when nothing was added, so LoadFile compares the number
// of definitions instead.
bool SGEmitter::ParseRecords(SGEmitterList& list, const char* text, const BankFile* bank)
{
    list.bank = bank;
    if (!text)
        return true;
    const char* end = text + std::strlen(text);
    XmlTag tag;
    const char* p = readXmlTag(text, &tag, end); // the first tag says nothing
    p = readXmlTag(p, &tag, end);
    // Parsing stops at the first tag that is not an EMITTER where one is expected, and the
    // definitions read up to there stay in the list.
    while (isTag(tag, "EMITTER")) {
        // The definition is added before its nodes are read, so an EMITTER without nodes counts
        // too. The reference remains valid because a std::list does not move its elements.
        SGEmitter& emitter = list.definitions.emplace_back();
        setName(emitter, tag);
        p = readXmlTag(p, &tag, end);
        while (isTag(tag, "NODE")) {
            emitter.nodes.push_back(readNode(tag, bank, emitter.name));
            p = readXmlTag(p, &tag, end);
        }
        // The closing tag is optional: an EMITTER may follow the nodes directly.
        if (isTag(tag, "/EMITTER"))
            p = readXmlTag(p, &tag, end);
    }
    return true;
}
