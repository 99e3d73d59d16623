/*
 * Connects a scripted object to the renderer that finds, builds and draws its picture. Attributes
 * are parsed straight into the renderer's fields and printed from them, so they have no second
 * copy here. An update settles the source first, hands the picture's size to ZObject as the
 * implicit size, lets ZObject update itself, and only then builds the picture for the resulting
 * rectangle. Drawing relies on that last build.
 */
#include "ZImage.h"

#include "geometryRefusal.h"
#include "zoom/model/ZmlProject.h"
#include "widgetAttributes.h"
#include "zoom/model/zmlText.h"

#include "platform/cp_assert.h"

#include <algorithm>
#include <cmath>

namespace {

// A name's place in its list is the number the renderer stores, so "stretch" is 1. The counts 8
// and 3 passed along with these lists must follow their lengths.
const char* const kImageFillModes[] = {"none", "stretch", "border", "preserveAspectFit", "preserveAspectCrop",
                                       "tile", "tileVertically", "tileHorizontally"};
const char* const kTileModes[] = {"stretch", "repeat", "round"};

// A cache bank number: truncated toward zero and kept to the banks there are.
int32_t cacheBankOf(double value)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // Clamped while still a double, as a number too large for int32_t must not reach the cast. 2.9
    // gives bank 2, -3 gives bank 0.
    return int32_t(std::clamp(std::trunc(value), 0.0, double(ZImageRenderer::kCacheBankLimit - 1)));
}

} // namespace

const ZAttributeCatalogue& ZImage::imageCatalogue()
{
    static const ZAttributeCatalogue catalogue("IMAGE", {
        {"source", SOURCE, ""},
        {"imageCacheBank", IMAGE_CACHE_BANK, "0"},
        {"mirrorFlag", MIRROR_FLAG, "FALSE"},
        {"flipFlag", FLIP_FLAG, "FALSE"},
        {"texFilterStyle", TEX_FILTER_STYLE, "auto"},
        {"blitStyle", BLIT_STYLE, "normal"},
        {"fillMode", FILL_MODE, "stretch"},
        {"color", COLOR, ""},
        {"borderHorizontalTileMode", BORDER_HORIZONTAL_TILE_MODE, "stretch"},
        {"borderVerticalTileMode", BORDER_VERTICAL_TILE_MODE, "stretch"},
        {"borderLeft", BORDER_LEFT, ""},
        {"borderTop", BORDER_TOP, ""},
        {"borderRight", BORDER_RIGHT, ""},
        {"borderBottom", BORDER_BOTTOM, ""},
    });
    return catalogue;
}

ZImage::ZImage()
{
    ZImage::Reset(true);
}

ZImage::~ZImage()
{
    renderer.Free();
}

void ZImage::Reset(bool ownPartOnly)
{
    renderer.Reset();
    if (!ownPartOnly)
        ZObject::Reset(false);
}

void ZImage::Clear(bool ownPartOnly)
{
    renderer.Free();
    Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

std::string ZImage::Directory() const
{
    // An object without a project has an empty directory.
    return GetProject() ? GetProject()->GetDirectory() : std::string();
}

void ZImage::OverrideImplicitSize()
{
    // Set even when no picture was found: the implicit size is then 0 by 0.
    overrideImplicitDimensionsFlag = true;
    overrideImplicitWidth = renderer.implicitWidth;
    overrideImplicitHeight = renderer.implicitHeight;
}

bool ZImage::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                  const boost::property_tree::ptree* attributes, int newDepth)
{
    // Must come first: Setup resets the whole renderer, even when it fails, and would wipe out the
    // defaults and attributes set below.
    const bool bound = renderer.Setup(newZoom, 0, 0, 0, 0);
    if (GetTag().empty())
        SetTag("IMAGE");
    applyDefaultAttributes(*this, imageCatalogue());
    if (!ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth))
        return false;
    // These three follow Setup, which clears the budget and the claim, and precede ApplySource,
    // whose loading already obeys the folder rule and the budget.
    renderer.ownFilesOnly = newProject && newProject->OwnFilesOnly();
    renderer.pictureBudget = newProject ? newProject->Budget() : nullptr;
    renderer.geometryClaim.Bind(newProject ? newProject->Budget() : nullptr);
    if (bound)
        renderer.ApplySource(Directory());
    OverrideImplicitSize();
    // False without a root or its view, though the object has its attributes by then.
    return bound;
}

bool ZImage::SetAttributeValue(const std::string& name, const std::string& text)
{
    // ZObject has the first say, so a name it accepts never reaches this class's catalogue.
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = imageCatalogue().Find(name);
    if (!entry)
        return false;
    ZImageRenderer& r = renderer;
    bool parsed = true;
    switch (entry->index) {
    case SOURCE: r.source = text; break;
    case IMAGE_CACHE_BANK: {
        double value = 0;
        parsed = parseNumber(text, &value);
        // A text that is no number leaves the bank as it was, brought into range. "2.7" selects
        // bank 2.
        r.imageCacheBank = parsed ? cacheBankOf(value) : cacheBankOf(r.imageCacheBank);
        break;
    }
    case MIRROR_FLAG: r.mirrorFlag = isTrueText(text); break;
    case FLIP_FLAG: r.flipFlag = isTrueText(text); break;
    case TEX_FILTER_STYLE: r.texFilterStyle = enumFromName(text, kTexFilterStyles, 3, 0); break;
    case BLIT_STYLE: r.blitStyle = enumFromName(text, kBlitStyles, 8, 1); break;
    case FILL_MODE: r.fillMode = enumFromName(text, kImageFillModes, 8, ZImageRenderer::FILL_STRETCH); break;
    case COLOR: setOptionalColor(text, r.colorSet, r.color); break;
    case BORDER_HORIZONTAL_TILE_MODE: r.borderHorizontalTileMode = enumFromName(text, kTileModes, 3, 0); break;
    case BORDER_VERTICAL_TILE_MODE: r.borderVerticalTileMode = enumFromName(text, kTileModes, 3, 0); break;
    case BORDER_LEFT: parsed = setOptionalNumber(text, r.borderLeft.set, r.borderLeft.value); break;
    case BORDER_TOP: parsed = setOptionalNumber(text, r.borderTop.set, r.borderTop.value); break;
    case BORDER_RIGHT: parsed = setOptionalNumber(text, r.borderRight.set, r.borderRight.value); break;
    case BORDER_BOTTOM: parsed = setOptionalNumber(text, r.borderBottom.set, r.borderBottom.value); break;
    }
    // Reported only; the name was known, so the result is still true.
    if (!parsed)
        printAttributeFailure(*this, name, text);
    return true;
}

const ZAttributeCatalogue* ZImage::ClassCatalogue() const
{
    return &imageCatalogue();
}

bool ZImage::GetAttributeValue(const std::string& name, std::string& text) const
{
    if (ZObject::GetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = imageCatalogue().Find(name);
    if (!entry)
        return false;
    const ZImageRenderer& r = renderer;
    switch (entry->index) {
    case SOURCE: text = r.source; break;
    case IMAGE_CACHE_BANK: text = std::to_string(r.imageCacheBank); break;
    case MIRROR_FLAG: text = flagText(r.mirrorFlag); break;
    case FLIP_FLAG: text = flagText(r.flipFlag); break;
    case TEX_FILTER_STYLE: text = enumName(r.texFilterStyle, kTexFilterStyles, 3); break;
    // The renderer's fields are public and may hold a number outside the list. Such a blit style
    // or fill mode prints as entry 1 instead of reading past the names.
    case BLIT_STYLE: text = enumName(r.blitStyle >= 0 && r.blitStyle < 8 ? r.blitStyle : 1, kBlitStyles, 8); break;
    case FILL_MODE: text = enumName(r.fillMode >= 0 && r.fillMode < 8 ? r.fillMode : 1, kImageFillModes, 8); break;
    case COLOR: text = optionalColorText(r.colorSet, r.color); break;
    case BORDER_HORIZONTAL_TILE_MODE: text = enumName(r.borderHorizontalTileMode, kTileModes, 3); break;
    case BORDER_VERTICAL_TILE_MODE: text = enumName(r.borderVerticalTileMode, kTileModes, 3); break;
    case BORDER_LEFT: text = optionalNumberText(r.borderLeft.set, r.borderLeft.value); break;
    case BORDER_TOP: text = optionalNumberText(r.borderTop.set, r.borderTop.value); break;
    case BORDER_RIGHT: text = optionalNumberText(r.borderRight.set, r.borderRight.value); break;
    case BORDER_BOTTOM: text = optionalNumberText(r.borderBottom.set, r.borderBottom.value); break;
    }
    return true;
}

void ZImage::UpdateSelf(bool runHandlers)
{
    if (runHandlers)
        RunStartAndUpdateHandlers();
    // Comes before ZObject::UpdateSelf, so that the implicit size is already the current picture's
    // when ZObject updates. The result is true when the source was looked up again, and it then
    // forces the build.
    const bool force = renderer.UpdateSource(Directory());
    OverrideImplicitSize();
    ZObject::UpdateSelf(false);
    // The rectangle starts at the object's own origin; its place on the screen comes from
    // objectToScreen alone.
    renderer.targetX = renderer.targetY = 0;
    renderer.targetWidth = renderWidth;
    renderer.targetHeight = renderHeight;
    renderer.Build(force, objectToScreen);
    if (renderer.TakeRefusal())
        reportGeometryRefusal(*this, renderer.geometryClaim, "the outline of a missing picture");
    if (runHandlers)
        RunLateUpdateHandler();
}

void ZImage::DrawSelf()
{
    // The picture is drawn first, so anything ZObject draws comes on top of it.
    renderer.Draw(objectToScreen, worldColor[0], worldColor[1], worldColor[2], worldColor[3]);
    ZObject::DrawSelf();
}

void ZImage::RestoreGraphicsSelf()
{
    ZObject::RestoreGraphicsSelf();
    // Set before the update below, whose build is the first that can take notice of it.
    renderer.graphicsRestored = true;
    UpdateSelf(true);
}

void ZImage::RetranslateSelf()
{
    ZObject::RetranslateSelf();
    // Looks the source up at once, since a translator may name another file for the same source
    // text.
    renderer.Retranslate(Directory());
}

void ZImage::RefreshSpritesSelf(bool spritesRebuilt)
{
    ZObject::RefreshSpritesSelf(spritesRebuilt);
    // Only leaves a mark on the renderer; the source is not looked up again here.
    renderer.spritesRefreshed = true;
}

void ZImage::ResizeSelf()
{
    ZObject::ResizeSelf();
    renderer.Resize(Directory());
}

bool ZImage::ReloadSource(bool pack)
{
    // The object's implicit size follows at the next update, which copies it from the renderer.
    return renderer.ResolveSource(Directory(), pack);
}

void ZImage::Copy(const ZImage& other)
{
    renderer.Copy(other.renderer);
    ZObject::Copy(other);
}
