// Game emitter definitions: the trails and sprays of weapon projectiles. A definition, read
// from a scrambled ".emi" file, is a named list of pivot nodes; each node orbits the emitter
// (or a parent node), sprays particles into a particle list and may drive a particle effect of
// the common particle instances.
//
// The records of a file, once de-scrambled:
//   <any first tag>
//   <EMITTER name="trail"> <NODE pivitDistance="4" particlesPerSecond="80" .../> ... </EMITTER>
//   <EMITTER name="..."> ...
// A NODE takes the attributes of SGEmitterNodeDef; an absent attribute reads as 0.
#pragma once

#include <cstdint>
#include <list>

class BankFile;
class Image;
class SGEmitterList;

// One NODE record. Angles in degrees, distances in pixels, speeds per second.
struct SGEmitterNodeDef {
    int32_t parentIndex = 0;            // pivitParent: -1 none, else steps from the first node
    double pivotAngle = 0;              // pivitAngle
    double pivotRotationSpeed = 0;      // pivitRotationSpeed_DPS
    double distance = 0;                // pivitDistance
    double distanceMin = 0;             // pivitDistanceMin
    double distanceMax = 0;             // pivitDistanceMax
    double distanceSpeed = 0;           // pivitDistanceSpeed_PPS
    double particlesPerSecond = 0;      // 0 or less: the node never sprays
    double lowSpeed = 0;                // particleLowSpeed_PPS
    double highSpeed = 0;               // particleHighSpeed_PPS
    int32_t r = 0, g = 0, b = 0, a = 0; // the particles' colour and opacity
    Image* image = nullptr;             // from the bank given to the parser
    double sprayAngle = 0;
    double sprayRotationSpeed = 0;      // sprayRotationSpeed_DPS
    double spraySpread = 0;
    double emitLength = 0;              // seconds of spraying, then pauseLength of rest
    double pauseLength = 0;
    bool matchSpeed = false;            // particles inherit the node's own motion
    // The particle effect (pex...), read only when the record names pexFilename.
    int32_t effectTemplate = -1;        // the loaded emitter's index
    int32_t effectChannel = 0;          // the instance's group
    double effectLoopDuration = 1.0;
    bool effectResetAtLoop = true;
    double effectEndDuration = 0;       // how long the effect runs on after the node ends
    int32_t effectR = 255, effectG = 255, effectB = 255, effectA = 255;
    bool effectOffsetMode = true;       // the effect's particles move with the node
    bool effectInheritSprayAngle = false;
};

class SGEmitter {
public:
    // Names hold at most this many characters; longer ones are cut, with a log line.
    static constexpr int kMaxNameLength = 55;
    // A node sprays at most this many particles per second; more is cut, with a log line.
    static constexpr double kMaxParticlesPerSecond = 20000;

    // Reads a scrambled emitter file (name through cp_path) and adds its definitions to the
    // list; false, adding nothing, when it cannot be read. Images are looked up in the bank
    // when one is given.
    static bool LoadFile(SGEmitterList& list, const char* path, const BankFile* bank);
    // Adds the definitions of de-scrambled text; the text ends at its first NUL.
    static bool ParseRecords(SGEmitterList& list, const char* text, const BankFile* bank);

    char name[kMaxNameLength + 1] = {};
    std::list<SGEmitterNodeDef> nodes; // in file order
};
