/*
 * Turns text attributes into laid-out, drawable text held in `block`, while ZObject settles the
 * box around it. An update refreshes the block first, offers its natural size as the implicit
 * size, lets the base work out the render size and then builds the geometry for that box. Two
 * flags feed the measured text size back as an explicit size. The font inputs are gathered in Init
 * and used again on update, retranslation and resize. `geometry` is the claim on the document's
 * budget, bound in Init and brought up to date after the geometry is built.
 */
#include "ZText.h"

#include "zoom/model/Zoom.h"
#include "zoom/model/ZmlProject.h"
#include "geometryRefusal.h"
#include "textAttributes.h"
#include "widgetAttributes.h"

#include "platform/cp_assert.h"

TextFontInputs textFontInputs(const ZObject& object)
{
    // Without a project or a Zoom the matching fields keep their initial values, so the function
    // can be called on an object that has neither.
    TextFontInputs inputs;
    if (const ZmlProject* project = object.GetProject()) {
        inputs.defaultFont = project->GetDefaultTTFont();
        inputs.folder = project->GetDirectory();
    }
    if (const Zoom* zoom = object.GetZoom())
        inputs.fallback = zoom->GetFallbackFontPath();
    return inputs;
}

void printTextMessages(const ZObject& object, const std::string& messages)
{
    // Printed through "%s" because a message may contain percent signs, for instance in a file
    // name, which would otherwise be read as a format. Without a Zoom the messages are dropped.
    if (!messages.empty() && object.GetZoom())
        object.GetZoom()->Print("%s", messages.c_str());
}

const ZAttributeCatalogue& ZText::widgetCatalogue()
{
    // The setter and getter do not compare the numbers 0 to 32; those attributes go to the block
    // by name. MATCH_WIDTH and MATCH_HEIGHT are compared, so their values must differ from all the
    // others.
    static const ZAttributeCatalogue catalogue("TEXT", {
        {"blitStyle", 0, "normal"},
        {"cropFlag", 1, "FALSE"},
        {"color", 2, "#FFFFFFFF"},
        {"colorFormattingFlag", 3, "FALSE"},
        {"displayText", 4, ""},
        {"elideFlag", 5, "FALSE"},
        {"fitMode", 6, "none"},
        {"font", 7, ""},
        {"horizontalAlignment", 8, "left"},
        {"letterSpacing", 9, "0"},
        {"lineHeight", 10, "1"},
        {"lineHeightMode", 11, "proportional"},
        {"maximumLineCount", 12, "2147483647"},
        {"overrideColor", 13, "#FFFFFFFF"},
        {"overrideText", 14, ""},
        {"pointSize", 15, "25"},
        {"style", 16, "normal"},
        {"styleColor", 17, "#000000FF"},
        {"styleMode", 18, "screen"},
        {"styleSize", 19, "1"},
        {"styleXOffset", 20, "0"},
        {"styleYOffset", 21, "0"},
        {"texFilterStyle", 22, "auto"},
        {"text", 23, ""},
        {"textVisualTop", 24, "0"},
        {"textVisualBottom", 25, "0"},
        {"textVisualLeft", 26, "0"},
        {"textVisualRight", 27, "0"},
        {"textVisualWidth", 28, "0"},
        {"textVisualHeight", 29, "0"},
        {"translateTextFlag", 30, "TRUE"},
        {"verticalAlignment", 31, "top"},
        {"wordWrapFlag", 32, "FALSE"},
        {"matchWidthToTextVisualWidthFlag", MATCH_WIDTH, "FALSE"},
        {"matchHeightToTextVisualHeightFlag", MATCH_HEIGHT, "FALSE"},
    });
    return catalogue;
}

ZText::ZText()
{
    ZText::Reset(true);
}

ZText::~ZText()
{
    block.Free();
    ZText::Reset(true);
}

void ZText::Reset(bool ownPartOnly)
{
    block.Reset();
    matchWidthToTextVisualWidthFlag = matchHeightToTextVisualHeightFlag = false;
    if (!ownPartOnly)
        ZObject::Reset(false);
}

void ZText::Clear(bool ownPartOnly)
{
    block.Free();
    // The claim is given back together with the block's storage, so the document's budget does not
    // go on counting text that is gone.
    geometry.Release();
    ZText::Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

bool ZText::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                 const boost::property_tree::ptree* attributes, int newDepth)
{
    // The null test comes first, so without a Zoom the block is not initialised and `ready` is
    // false. The method still applies the attributes and finishes its setup, and reports the
    // failure through its result at the end.
    const bool ready = newZoom && block.Init(newZoom->GetView(), &newZoom->GetVectorGraphics(),
                                             &newZoom->GetFontCache(), &newZoom->GetGlyphSheet(),
                                             newZoom->GetTranslator(), false, 0, 0, 0, 0);
    if (GetTag().empty())
        SetTag("TEXT");
    applyDefaultAttributes(*this, widgetCatalogue());
    // Both settings come from the project and must stand before the letter limit and the font are
    // set below. Without a project, ownFontsOnly is false and the claim is bound to null.
    block.ownFontsOnly = newProject && newProject->OwnFilesOnly();
    geometry.Bind(newProject ? newProject->Budget() : nullptr);
    if (!ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth))
        return false;
    // Read after ZObject::Init because textFontInputs asks the object for its project and Zoom.
    // The copy is kept so that later calls need not gather the names again.
    fontInputs = textFontInputs(*this);
    const TextFontInputs& fonts = fontInputs;
    std::string messages;
    limitTextLetters(block, geometry);
    // Called even when the block is not ready, which the first argument tells it. Messages are
    // collected in a string and printed afterwards, as the block itself is given no object to
    // print through.
    block.SetFont(ready, fonts.defaultFont.c_str(), fonts.folder.c_str(), fonts.fallback.c_str(), &messages);
    printTextMessages(*this, messages);
    return ready;
}

bool ZText::SetAttributeValue(const std::string& name, const std::string& text)
{
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    // The two match flags belong to the widget and the other names to the block. A refused value
    // is printed, yet the result is true because the name is known.
    if (entry->index == MATCH_WIDTH)
        matchWidthToTextVisualWidthFlag = isTrueText(text);
    else if (entry->index == MATCH_HEIGHT)
        matchHeightToTextVisualHeightFlag = isTrueText(text);
    else if (setTextAttribute(block, name, text, false) == TextAttributeResult::Refused)
        printAttributeFailure(*this, name, text);
    return true;
}

const ZAttributeCatalogue* ZText::ClassCatalogue() const
{
    return &widgetCatalogue();
}

bool ZText::GetAttributeValue(const std::string& name, std::string& text) const
{
    if (ZObject::GetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    if (entry->index == MATCH_WIDTH)
        text = flagText(matchWidthToTextVisualWidthFlag);
    else if (entry->index == MATCH_HEIGHT)
        text = flagText(matchHeightToTextVisualHeightFlag);
    else
        getTextAttribute(block, name, text);
    return true;
}

void ZText::UpdateSelf(bool runHandlers)
{
    if (runHandlers)
        RunStartAndUpdateHandlers();
    const TextFontInputs& fonts = fontInputs;
    std::string messages;
    // Renewed before every refresh, since the room left in the document's budget may have changed
    // since the last update.
    limitTextLetters(block, geometry);
    const bool changed = block.Refresh(fonts.defaultFont.c_str(), fonts.folder.c_str(), fonts.fallback.c_str(),
                                       &messages);
    printTextMessages(*this, messages);
    // Must precede the base update, which works with the implicit size; setting it later would
    // leave the box one update behind the text.
    implicitWidth = block.naturalWidth;
    implicitHeight = block.naturalHeight;
    ZObject::UpdateSelf(false);
    // The block sits at the object's own origin, and its place on screen comes from objectToScreen
    // below. The render size is copied only now because the base update above settles it.
    block.x = block.y = 0;
    block.width = renderWidth;
    block.height = renderHeight;
    block.tint = {r, g, b, a};
    block.UpdateGeometry(changed, objectToScreen);
    // Follows UpdateGeometry, so that the claim reflects what this update built and not the
    // geometry before it.
    holdTextGeometry(*this, block, geometry);
    // With a render width of 200 and text measured at 143, the explicit width becomes 143 and
    // another update is asked for; this pass keeps the geometry built for 200. Once the render
    // width is 143 too, the test fails and the requests stop. An explicit width set elsewhere is
    // overwritten while the flag is on.
    if (matchWidthToTextVisualWidthFlag && renderWidth != block.textVisualWidth) {
        explicitWidth = block.textVisualWidth;
        explicitWidthFlag = true;
        NotifyUpdate();
    }
    // Tested apart from the width, so either flag works alone, and with both set one update may
    // notify twice.
    if (matchHeightToTextVisualHeightFlag && renderHeight != block.textVisualHeight) {
        explicitHeight = block.textVisualHeight;
        explicitHeightFlag = true;
        NotifyUpdate();
    }
    if (runHandlers)
        RunLateUpdateHandler();
}

void ZText::DrawSelf()
{
    block.Draw();
    ZObject::DrawSelf();
}

void ZText::RestoreGraphicsSelf()
{
    ZObject::RestoreGraphicsSelf();
    block.OnGraphicsRestored();
    // Rebuilds at once instead of waiting for the next update. Passing true means the script
    // handlers run here as well.
    UpdateSelf(true);
}

void ZText::RetranslateSelf()
{
    ZObject::RetranslateSelf();
    const TextFontInputs& fonts = fontInputs;
    std::string messages;
    // Only the block is told of the change. The implicit size and the two match flags follow at
    // the next UpdateSelf, which reads the new measurements.
    block.OnRetranslate(fonts.defaultFont.c_str(), fonts.folder.c_str(), fonts.fallback.c_str(), &messages);
    printTextMessages(*this, messages);
}

void ZText::ResizeSelf()
{
    ZObject::ResizeSelf();
    const TextFontInputs& fonts = fontInputs;
    std::string messages;
    // As with retranslation, the object's sizes are not touched here and catch up in UpdateSelf.
    block.OnResize(fonts.defaultFont.c_str(), fonts.folder.c_str(), fonts.fallback.c_str(), &messages);
    printTextMessages(*this, messages);
}

void ZText::SetVisualDebugSelf()
{
    ZObject::SetVisualDebugSelf();
    block.OnVisualDebugChanged(objectToScreen);
}

void ZText::Copy(const ZText& other)
{
    block = other.block;
    geometry = other.geometry;
    // Copied along with the block because the copy's next Refresh takes its font names from here;
    // nothing in this method gathers them again.
    fontInputs = other.fontInputs;
    matchWidthToTextVisualWidthFlag = other.matchWidthToTextVisualWidthFlag;
    matchHeightToTextVisualHeightFlag = other.matchHeightToTextVisualHeightFlag;
    ZObject::Copy(other);
}
