// The debris: stamps a dirt-mask image (making dirt, or air with the value 0) and a tinted
// colour-alpha image into the terrain around its position, turned and scaled about it,
// uncovering them from the centre outwards. A ring grows from a starting radius to a final
// one; at a set number of passes a second the part of the images uncovered since the last
// pass, and allowed by the record's dirt and air filter, is stamped. At the final radius it
// finishes and, when asked, queues its rectangle for dirt fall. It never moves and draws
// nothing of its own.
#pragma once

#include "core/Color.h"
#include "core/math/rects.h"
#include "graphics/images/Image.h"
#include "lua/ScriptHandle.h"
#include "weapons/triggers/Trigger.h"
#include "weapons/weaprecords.h"

#include <cstdint>
#include <string>

constexpr int DEBRIS_MAX_IMAGES = 32;
// The largest final radius a debris takes, and the most stamping passes it makes in a step.
constexpr int32_t MAX_DEBRIS_RADIUS = 1 << 16;
constexpr int MAX_DEBRIS_PASSES_PER_STEP = 16;

struct DEBRIS_STRUCT {
    DEBRIS_STRUCT* next;
    DEBRIS_STRUCT* prev;
    char name[50];
    double radiusFPS;
    int32_t startingRadius;
    bool maxRadiusFlag;
    int32_t maxRadius;
    bool dirtMaskImageFlag;
    int32_t totalDirtMaskImageCount;
    Image* dirtMaskImageList[DEBRIS_MAX_IMAGES];
    int32_t dirtMaskImageFrame;
    bool colorAlphaImageFlag;
    int32_t totalColorAlphaImageCount;
    Image* colorAlphaImageList[DEBRIS_MAX_IMAGES];
    int32_t colorAlphaImageFrame;
    bool rotateFlag;
    bool forceAngleFlag;
    double forceAngle;
    bool forceScaleFlag;
    double forceScale;
    Color color;
    int32_t dirtIndex;
    bool fillDirtFlag;
    int32_t fillDirtOnlyThisIndex;
    bool fillAirFlag;
    bool dirtFallFlag;
    double renderFPS;
    bool soundEffectFlag;
    int32_t soundEffectHandle;
    bool easingDoNotTrackFlag;
    char initLuaFunctionName[50];
    char beginLuaFunctionName[50];
    char endLuaFunctionName[50];
    char doLuaFunctionName[50];
    char lateDoLuaFunctionName[50];
};

// Where one image lands: its source corners and its destination corners in terrain pixels.
struct DebrisQuad {
    const Image* image = nullptr; // null: this image is not stamped
    IntPoint source[4];
    IntPoint dest[4];
};

struct Debris {
    uint32_t m_serialNumber = 0;
    std::string m_initLuaDebugString, m_beginLuaDebugString, m_endLuaDebugString, m_doLuaDebugString,
        m_lateDoLuaDebugString;
    int32_t m_mode = 0;
    double m_x = 0, m_y = 0, m_x2 = 0, m_y2 = 0, m_vx = 0, m_vy = 0;
    int32_t m_tank = 0;
    DEBRIS_STRUCT m_debrisStruct = {};
    double m_ax = 0, m_bx = 0, m_cx = 0, m_dx = 0;
    double m_angle = 0, m_scale = 1;
    int32_t m_totalRadius = 0, m_radius = 0;
    double m_radiusTime = 0, m_radiusAccumulator = 0;
    RECT m_cropMaskClipRect;
    int32_t m_cropMaskX = 0, m_cropMaskY = 0, m_cropMaskWidth = 0, m_cropMaskHeight = 0;
    Image cropMask;
    double m_renderTime = 0, m_renderAccumulator = 0;
    int32_t lastRadius = 0;
    DebrisQuad colorQuad, dirtQuad;
    Debris* next = nullptr;
    Debris* prev = nullptr;
    kvlua::ScriptHandle scriptHandle;

    // The launch direction in degrees.
    double GetAngle() const;
    // The launch power, undoing the speed mapping that a debris's velocity never had.
    double GetPower() const;
};

// Hands the class to the weapon scripting under ACTION_DEBRIS ("DEBRIS:").
void installDebris();

const char* loadDebrisConfig(const char* text, const char* name);
void CreateDebris(int tank, DEBRIS_STRUCT* record, uint32_t parentSerial, double x, double y, double x2, double y2,
                  double angle, double power, REGISTERS registers);
void DoDebris(double deltaTime);
void ResetDebris();
int totalDebris();
// The n-th live debris (from 0; the first for a position outside the list), or null.
Debris* getDebris(int n);
