// The attributes of ZObject: its catalogue, the parse and print forms, custom attributes and
// the attribute text of its document element.
#include "ZObject.h"

#include "Zoom.h"
#include "attributeRanges.h"
#include "zmlText.h"

#include <cmath>
#include <limits>
#include <strings.h>

namespace {

// Indices that tie each catalogue entry to its case in ApplyCatalogueAttribute and
// PrintCatalogueAttribute; a new attribute needs an entry in all four places. The anchors and the
// margins each take a block of seven consecutive values, so that one branch serves the whole
// block: FIRST_ANCHOR is 28 and LAST_ANCHOR 34, and index 31 gives anchor 3, ANCHOR_RIGHT. The
// numbers are not written to the attribute text, which goes by name.
enum Attribute {
    DATA,
    SERIAL_NUMBER,
    ID,
    ACTIVE_FLAG,
    VISIBLE_FLAG,
    COLLIDABLE_FLAG,
    ENABLED_FLAG,
    FOCUS_FLAG,
    X,
    Y,
    WIDTH,
    HEIGHT,
    BASELINE,
    IMPLICIT_WIDTH,
    IMPLICIT_HEIGHT,
    Z_ORDER,
    RED,
    GREEN,
    BLUE,
    ALPHA,
    TRANSFORM_ORIGIN,
    SCALE_X,
    SCALE_Y,
    ROTATION,
    TRANSLATE_X,
    TRANSLATE_Y,
    RELATIVE_WIDTH,
    RELATIVE_HEIGHT,
    FIRST_ANCHOR,
    LAST_ANCHOR = FIRST_ANCHOR + ANCHOR_COUNT - 1,
    FILL_FLAG,
    CENTER_IN_FLAG,
    FIRST_MARGIN,
    LAST_MARGIN = FIRST_MARGIN + MARGIN_COUNT - 1,
    CLIP_FLAG,
    COLLIDER_TYPE,
    COLLIDER_TOLERANCE,
    COLLIDER_POLYGON,
    COLLIDER_CIRCLE_RADIUS,
    COLLIDER_BOX_WIDTH,
    COLLIDER_BOX_HEIGHT,
    IGNORE_LAYOUT_FLAG,
};

// The position of each text is its TransformOrigin value, and parsing and printing both index by
// it, so a change of order here has to follow the enum.
const char* const kTransformOrigins[] = {"center", "topLeft", "top",        "topRight",   "left",
                                         "right",  "bottomLeft", "bottom", "bottomRight"};
// Indexed by ColliderType value, like the table above.
const char* const kColliderTypes[] = {"none", "object", "polygon", "circle", "aabb", "obb"};
// By AnchorLine value; 0 is not a line.
const char* const kAnchorLines[] = {"", "left", "horizontalCenter", "right", "top", "verticalCenter", "bottom",
                                    "baseline"};

// A number converted toward zero to an integer type, clamped to it; NaN gives 0.
template <class T>
T toInteger(double value)
{
    // NaN has to be caught first: it fails both comparisons below and would reach the cast, which
    // is undefined for a value the type cannot hold.
    if (std::isnan(value))
        return 0;
    // For int32_t, -3.7 passes both bounds and becomes -3, while -1e12 stops at the minimum. For
    // uint32_t every value of 0 or less gives 0.
    if (value <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(value);
}

} // namespace

const ZAttributeCatalogue& ZObject::attributeCatalogue()
{
    // Built once, at the first call, and shared by all objects. The third column is compared as
    // text with what PrintCatalogueAttribute prints, so a default must be spelt exactly as the
    // printer spells it; otherwise an untouched attribute counts as modified. The literal offsets
    // after FIRST_ANCHOR and FIRST_MARGIN follow the order of AnchorIndex and of the margins
    // array.
    static const ZAttributeCatalogue catalogue("OBJECT", {
        {"data", DATA, ""},
        {"serialNumber", SERIAL_NUMBER, ""},
        {"id", ID, ""},
        {"activeFlag", ACTIVE_FLAG, "TRUE"},
        {"visibleFlag", VISIBLE_FLAG, "TRUE"},
        {"collidableFlag", COLLIDABLE_FLAG, "TRUE"},
        {"enabledFlag", ENABLED_FLAG, "TRUE"},
        {"focusFlag", FOCUS_FLAG, "FALSE"},
        {"x", X, ""},
        {"y", Y, ""},
        {"width", WIDTH, ""},
        {"height", HEIGHT, ""},
        {"baseline", BASELINE, "0"},
        {"implicitWidth", IMPLICIT_WIDTH, "0"},
        {"implicitHeight", IMPLICIT_HEIGHT, "0"},
        {"zOrder", Z_ORDER, "0"},
        {"r", RED, "1"},
        {"g", GREEN, "1"},
        {"b", BLUE, "1"},
        {"a", ALPHA, "1"},
        {"transformOrigin", TRANSFORM_ORIGIN, "center"},
        {"scaleX", SCALE_X, "1"},
        {"scaleY", SCALE_Y, "1"},
        {"rotation", ROTATION, "0"},
        {"translateX", TRANSLATE_X, "0"},
        {"translateY", TRANSLATE_Y, "0"},
        {"anchorsRelativeWidth", RELATIVE_WIDTH, ""},
        {"anchorsRelativeHeight", RELATIVE_HEIGHT, ""},
        {"anchorsTop", FIRST_ANCHOR + 0, ""},
        {"anchorsBottom", FIRST_ANCHOR + 1, ""},
        {"anchorsLeft", FIRST_ANCHOR + 2, ""},
        {"anchorsRight", FIRST_ANCHOR + 3, ""},
        {"anchorsHorizontalCenter", FIRST_ANCHOR + 4, ""},
        {"anchorsVerticalCenter", FIRST_ANCHOR + 5, ""},
        {"anchorsBaseline", FIRST_ANCHOR + 6, ""},
        {"anchorsFillFlag", FILL_FLAG, ""},
        {"anchorsCenterInFlag", CENTER_IN_FLAG, ""},
        {"anchorsMargins", FIRST_MARGIN + 0, ""},
        {"anchorsTopMargin", FIRST_MARGIN + 1, ""},
        {"anchorsBottomMargin", FIRST_MARGIN + 2, ""},
        {"anchorsLeftMargin", FIRST_MARGIN + 3, ""},
        {"anchorsRightMargin", FIRST_MARGIN + 4, ""},
        {"anchorsHorizontalCenterOffset", FIRST_MARGIN + 5, ""},
        {"anchorsVerticalCenterOffset", FIRST_MARGIN + 6, ""},
        {"clipFlag", CLIP_FLAG, "FALSE"},
        {"colliderType", COLLIDER_TYPE, "none"},
        {"colliderPolygonCurveTolerance", COLLIDER_TOLERANCE, "5"},
        {"colliderPolygon", COLLIDER_POLYGON, ""},
        {"colliderCircleRadius", COLLIDER_CIRCLE_RADIUS, "0"},
        {"colliderBoxWidth", COLLIDER_BOX_WIDTH, "0"},
        {"colliderBoxHeight", COLLIDER_BOX_HEIGHT, "0"},
        {"ignoreLayoutFlag", IGNORE_LAYOUT_FLAG, "FALSE"},
    });
    return catalogue;
}

bool ZObject::SetAttributeValue(const std::string& name, const std::string& text)
{
    const ZAttributeDescriptor* entry = attributeCatalogue().Find(name);
    if (!entry)
        return false;
    // A text that does not read is only logged. The result stays true because it answers whether
    // the name is declared here; with false, SetAttribute would store the bad text as a custom
    // attribute of the same name.
    if (!ApplyCatalogueAttribute(entry->index, text) && zoom)
        zoom->Print("failed SetAttribute(\"%s\",\"%s\")\n", name.c_str(), text.c_str());
    return true;
}

bool ZObject::GetAttributeValue(const std::string& name, std::string& text) const
{
    // Cleared before the look-up, so an undeclared name leaves an empty text and not the caller's
    // earlier one.
    text.clear();
    const ZAttributeDescriptor* entry = attributeCatalogue().Find(name);
    return entry && PrintCatalogueAttribute(entry->index, text);
}

bool ZObject::DeclaresAttribute(const std::string& name) const
{
    return FindDeclared(name) != nullptr;
}

const ZAttributeDescriptor* ZObject::FindDeclared(const std::string& name) const
{
    // The object's own catalogue is asked first, so a class entry of the same name would not be
    // reached by this look-up.
    if (const ZAttributeDescriptor* entry = attributeCatalogue().Find(name))
        return entry;
    const ZAttributeCatalogue* own = ClassCatalogue();
    return own ? own->Find(name) : nullptr;
}

std::string ZObject::BoundedAttributeText(const std::string& name, const std::string& text) const
{
    // An undeclared name is held to the range for custom attributes, with the empty text as its
    // fallback. The reason filled into `why` is what decides whether a line is logged.
    const ZAttributeDescriptor* entry = FindDeclared(name);
    std::string why;
    std::string bounded = entry ? boundAttributeText(entry->range, entry->defaultText, text, &why)
                                : boundAttributeText(customAttributeRange(), "", text, &why);
    if (!why.empty() && zoom)
        zoom->Print("%s %s - %s\n", tag.c_str(), name.c_str(), why.c_str());
    return bounded;
}

// False when the text does not read; the attribute then keeps its value, or stays cleared
// for the optional forms.
bool ZObject::ApplyCatalogueAttribute(int index, const std::string& text)
{
    double number = 0;
    // For plain numbers: the field is written only after the text has parsed, so a bad text leaves
    // the old value standing.
    auto setNumber = [&](double& field) {
        if (!parseNumber(text, &number))
            return false;
        field = number;
        return true;
    };
    // For numbers that may be unset: flag and field are cleared before parsing, so a bad text
    // unsets the value instead of keeping it. The assignment inside the return is intended: "12"
    // sets the flag and the field to 12, an empty text succeeds with the flag off, and a text that
    // fails to parse returns false with the flag off.
    auto setOptional = [&](bool& flag, double& field) {
        flag = false;
        field = 0;
        return text.empty() || (flag = setNumber(field));
    };
    // Like setOptional, but whether the value is set is kept as a bit of anchorFlags. With
    // `percent` the sign may be left out: "50%" and "50" both store 0.5.
    auto setBit = [&](uint32_t bit, double& field, bool percent) {
        anchorFlags &= ~bit;
        field = 0;
        if (text.empty())
            return true;
        std::string digits = text;
        if (percent && !digits.empty() && digits.back() == '%')
            digits.pop_back();
        if (!parseNumber(digits, &number))
            return false;
        field = percent ? number / 100 : number;
        anchorFlags |= bit;
        return true;
    };

    if (index >= FIRST_ANCHOR && index <= LAST_ANCHOR) {
        const int i = index - FIRST_ANCHOR;
        ZObjectAnchor& anchor = anchors[i];
        // All three bits of the anchor are dropped before the text is read, so at most one of them
        // is set afterwards and a text that does not read leaves the anchor unset. The position is
        // left alone, since it belongs to the layout pass.
        anchor.offset = anchor.fraction = 0;
        anchor.line = AnchorLine::Left;
        anchorFlags &= ~(anchorAbsoluteBit(i) | anchorRelativeBit(i) | anchorLineBit(i));
        if (text.empty())
            return true;
        // Starts at 1 because entry 0 is the placeholder that is not a line. Case is ignored, so
        // "LEFT" reads as "left".
        for (int line = 1; line < 8; ++line)
            if (strcasecmp(text.c_str(), kAnchorLines[line]) == 0) {
                anchor.line = AnchorLine(line);
                anchorFlags |= anchorLineBit(i);
                return true;
            }
        // The text is not empty here, so back() is valid. For the right anchor, "25%" stores
        // fraction 0.25 and sets bit 12, while "25" falls through to offset 25 and bit 11.
        if (text.back() == '%') {
            if (!parseNumber(text.substr(0, text.size() - 1), &number))
                return false;
            anchor.fraction = number / 100;
            anchorFlags |= anchorRelativeBit(i);
            return true;
        }
        if (!parseNumber(text, &number))
            return false;
        anchor.offset = number;
        anchorFlags |= anchorAbsoluteBit(i);
        return true;
    }
    if (index >= FIRST_MARGIN && index <= LAST_MARGIN)
        return setBit(marginBit(index - FIRST_MARGIN), margins[index - FIRST_MARGIN], false);

    switch (index) {
    case DATA: data = text; return true;
    case SERIAL_NUMBER:
        // An empty text, which is also the catalogue default, succeeds and keeps the number the
        // object has.
        if (text.empty())
            return true;
        if (!parseNumber(text, &number))
            return false;
        SetSerialNumber(toInteger<uint32_t>(number));
        return true;
    case ID: SetId(text); return true;
    case ACTIVE_FLAG: SetActiveFlag(isTrueText(text)); return true;
    case VISIBLE_FLAG: SetVisibleFlag(isTrueText(text)); return true;
    case COLLIDABLE_FLAG: SetCollidableFlag(isTrueText(text)); return true;
    case ENABLED_FLAG: SetEnabledFlag(isTrueText(text)); return true;
    case FOCUS_FLAG:
        // With a root, gaining the focus goes through the root, and so does losing it when this
        // object is the holder, so that the root's keyboardFocus and the object's flag are not
        // changed apart. The plain assignment is left for an object without a root and for
        // switching off the flag on an object that does not hold the focus.
        if (isTrueText(text) && zoom) {
            zoom->SetKeyboardFocus(this);
        } else if (zoom && zoom->keyboardFocus == this) {
            zoom->DropKeyboardFocus(this);
        } else {
            // Another object's focus is not this object's to drop.
            focusFlag = isTrueText(text);
        }
        return true;
    case X: return setOptional(explicitXFlag, explicitX);
    case Y: return setOptional(explicitYFlag, explicitY);
    case WIDTH: return setOptional(explicitWidthFlag, explicitWidth);
    case HEIGHT: return setOptional(explicitHeightFlag, explicitHeight);
    case BASELINE: return setNumber(baseline);
    case IMPLICIT_WIDTH: return setNumber(implicitWidth);
    case IMPLICIT_HEIGHT: return setNumber(implicitHeight);
    case Z_ORDER: return setNumber(zOrder);
    case RED: return setNumber(r);
    case GREEN: return setNumber(g);
    case BLUE: return setNumber(b);
    case ALPHA: return setNumber(a);
    case TRANSFORM_ORIGIN:
        // An unknown text gives the centre and still counts as read, so it logs no failure; the
        // numeric attributes differ in this.
        transformOrigin = TransformOrigin::Center;
        for (int i = 0; i < 9; ++i)
            if (strcasecmp(text.c_str(), kTransformOrigins[i]) == 0)
                transformOrigin = TransformOrigin(i);
        return true;
    case SCALE_X: return setNumber(scaleX);
    case SCALE_Y: return setNumber(scaleY);
    case ROTATION: return setNumber(rotation);
    case TRANSLATE_X: return setNumber(translateX);
    case TRANSLATE_Y: return setNumber(translateY);
    case RELATIVE_WIDTH: return setBit(ANCHOR_RELATIVE_WIDTH_BIT, anchorsRelativeWidth, true);
    case RELATIVE_HEIGHT: return setBit(ANCHOR_RELATIVE_HEIGHT_BIT, anchorsRelativeHeight, true);
    case FILL_FLAG:
        // The state is held twice, as a bool and as a bit of anchorFlags, and both must change
        // together: PrintCatalogueAttribute looks at the bit alone.
        anchorsFillFlag = isTrueText(text);
        anchorFlags = anchorsFillFlag ? anchorFlags | ANCHOR_FILL_BIT : anchorFlags & ~ANCHOR_FILL_BIT;
        return true;
    case CENTER_IN_FLAG:
        anchorsCenterInFlag = isTrueText(text);
        anchorFlags = anchorsCenterInFlag ? anchorFlags | ANCHOR_CENTER_IN_BIT : anchorFlags & ~ANCHOR_CENTER_IN_BIT;
        return true;
    case CLIP_FLAG: clipFlag = isTrueText(text); return true;
    case COLLIDER_TYPE:
        // As with the origin, a text that matches no type selects None without a failure.
        colliderType = ColliderType::None;
        for (int i = 0; i < 6; ++i)
            if (strcasecmp(text.c_str(), kColliderTypes[i]) == 0)
                colliderType = ColliderType(i);
        return true;
    case COLLIDER_TOLERANCE:
        if (!parseNumber(text, &number))
            return false;
        colliderPolygonCurveTolerance = toInteger<int32_t>(number);
        return true;
    case COLLIDER_POLYGON:
        // The text is kept beside the shape made from it: it is what gets printed, and
        // RetranslateSelf sets it again. The field has to be assigned before LoadColliderShape,
        // which is given no text of its own.
        colliderPolygon = text;
        LoadColliderShape();
        return true;
    case COLLIDER_CIRCLE_RADIUS: return setNumber(colliderCircleRadius);
    case COLLIDER_BOX_WIDTH: return setNumber(colliderBoxWidth);
    case COLLIDER_BOX_HEIGHT: return setNumber(colliderBoxHeight);
    case IGNORE_LAYOUT_FLAG: ignoreLayoutFlag = isTrueText(text); return true;
    }
    return true;
}

bool ZObject::PrintCatalogueAttribute(int index, std::string& text) const
{
    // An unset value prints as the empty text, which is the catalogue default of these attributes,
    // so it is not taken for a modified one; a value set to 0 prints a number and is.
    auto optional = [&](bool set, double value) { text = set ? formatNumber(value) : ""; };
    if (index >= FIRST_ANCHOR && index <= LAST_ANCHOR) {
        const int i = index - FIRST_ANCHOR;
        const ZObjectAnchor& anchor = anchors[i];
        const auto line = int(anchor.line);
        // The reverse of the parse: the kind comes from the bits, not from the values, so an
        // offset of 0 that was set is still printed. Fraction 0.25 prints as "25%".
        if (anchorFlags & anchorLineBit(i))
            text = (line >= 1 && line <= 7) ? kAnchorLines[line] : "left";
        else if (anchorFlags & anchorRelativeBit(i))
            text = formatNumber(anchor.fraction * 100) + "%";
        else if (anchorFlags & anchorAbsoluteBit(i))
            text = formatNumber(anchor.offset);
        else
            text.clear();
        return true;
    }
    if (index >= FIRST_MARGIN && index <= LAST_MARGIN) {
        optional(anchorFlags & marginBit(index - FIRST_MARGIN), margins[index - FIRST_MARGIN]);
        return true;
    }
    switch (index) {
    case DATA: text = data; break;
    // Printed even when it is 0, so it always differs from its empty default; PrintAttributes
    // relies on the flag to leave it out.
    case SERIAL_NUMBER: text = std::to_string(serialNumber); break;
    case ID: text = id; break;
    case ACTIVE_FLAG: text = flagText(activeFlag); break;
    case VISIBLE_FLAG: text = flagText(visibleFlag); break;
    case COLLIDABLE_FLAG: text = flagText(collidableFlag); break;
    case ENABLED_FLAG: text = flagText(enabledFlag); break;
    case FOCUS_FLAG: text = flagText(focusFlag); break;
    case X: optional(explicitXFlag, explicitX); break;
    case Y: optional(explicitYFlag, explicitY); break;
    case WIDTH: optional(explicitWidthFlag, explicitWidth); break;
    case HEIGHT: optional(explicitHeightFlag, explicitHeight); break;
    case BASELINE: text = formatNumber(baseline); break;
    case IMPLICIT_WIDTH: text = formatNumber(implicitWidth); break;
    case IMPLICIT_HEIGHT: text = formatNumber(implicitHeight); break;
    case Z_ORDER: text = formatNumber(zOrder); break;
    case RED: text = formatNumber(r); break;
    case GREEN: text = formatNumber(g); break;
    case BLUE: text = formatNumber(b); break;
    case ALPHA: text = formatNumber(a); break;
    case TRANSFORM_ORIGIN: {
        const auto origin = int(transformOrigin);
        // The field is public and may hold a value outside the enum; the bounds keep it from
        // indexing past the table, and both 0 and such values print as "center". The collider type
        // below is guarded in the same way.
        text = (origin >= 1 && origin <= 8) ? kTransformOrigins[origin] : "center";
        break;
    }
    case SCALE_X: text = formatNumber(scaleX); break;
    case SCALE_Y: text = formatNumber(scaleY); break;
    case ROTATION: text = formatNumber(rotation); break;
    case TRANSLATE_X: text = formatNumber(translateX); break;
    case TRANSLATE_Y: text = formatNumber(translateY); break;
    case RELATIVE_WIDTH:
        text = (anchorFlags & ANCHOR_RELATIVE_WIDTH_BIT) ? formatNumber(anchorsRelativeWidth * 100) + "%" : "";
        break;
    case RELATIVE_HEIGHT:
        text = (anchorFlags & ANCHOR_RELATIVE_HEIGHT_BIT) ? formatNumber(anchorsRelativeHeight * 100) + "%" : "";
        break;
    // Off prints as the empty text and not as a false word, to match the empty default in the
    // catalogue.
    case FILL_FLAG: text = (anchorFlags & ANCHOR_FILL_BIT) ? "TRUE" : ""; break;
    case CENTER_IN_FLAG: text = (anchorFlags & ANCHOR_CENTER_IN_BIT) ? "TRUE" : ""; break;
    case CLIP_FLAG: text = flagText(clipFlag); break;
    case COLLIDER_TYPE: {
        const auto type = int(colliderType);
        text = (type >= 1 && type <= 5) ? kColliderTypes[type] : "none";
        break;
    }
    case COLLIDER_TOLERANCE: text = std::to_string(colliderPolygonCurveTolerance); break;
    case COLLIDER_POLYGON: text = colliderPolygon; break;
    case COLLIDER_CIRCLE_RADIUS: text = formatNumber(colliderCircleRadius); break;
    case COLLIDER_BOX_WIDTH: text = formatNumber(colliderBoxWidth); break;
    case COLLIDER_BOX_HEIGHT: text = formatNumber(colliderBoxHeight); break;
    case IGNORE_LAYOUT_FLAG: text = flagText(ignoreLayoutFlag); break;
    default: return false;
    }
    return true;
}

// The shape is read by the vector-graphics loader once the engine has one; until then a
// polygon collider holds an empty shape, which hits nothing.
void ZObject::RetranslateSelf()
{
    // Setting the polygon to its own text runs LoadColliderShape again. SetAttribute makes a copy
    // of the text before anything is assigned, so passing the field itself does no harm.
    if (!colliderPolygon.empty())
        SetAttribute("colliderPolygon", colliderPolygon);
}

void ZObject::GetModifiedAttributes(ZAttributeSet& set, bool includeAll) const
{
    std::string text;
    for (const ZAttributeDescriptor& entry : attributeCatalogue().Entries()) {
        const std::string name = entry.name;
        // Left out even with includeAll, so a caller that needs the data has to fetch it
        // separately.
        if (name == "data")
            continue;
        // While the implicit size is overridden, neither implicit dimension is listed, includeAll
        // or not.
        if (overrideImplicitDimensionsFlag && (name == "implicitWidth" || name == "implicitHeight"))
            continue;
        GetAttributeValue(name, text);
        // The flag's printed text is replaced, not the flag itself, so an object that has lost the
        // keyboard focus is listed as unfocused without being changed.
        if (entry.index == FOCUS_FLAG && !SavesFocus())
            text = flagText(false);
        if (includeAll || text != entry.defaultText)
            set.emplace(name, text);
    }
    if (const ZAttributeCatalogue* own = ClassCatalogue()) {
        for (const ZAttributeDescriptor& entry : own->Entries()) {
            // GetAttributeValue is virtual; the lookup in ZObject's version knows only the object
            // catalogue, so a class with a catalogue has to override it for its values to appear
            // here.
            GetAttributeValue(entry.name, text);
            if (includeAll || text != entry.defaultText)
                set.emplace(entry.name, text);
        }
    }
}

bool ZObject::SavesFocus() const
{
    return !zoom || zoom->keyboardFocus == this;
}

void ZObject::SetAttribute(const std::string& name, const std::string& given)
{
    // A change may load a font or a picture: what that logs is the element's document's.
    const Zoom::LogScope scope(zoom, project);
    // A text set on behalf of a script is taken as given; any other, also on an object without a
    // root, passes the range first.
    const std::string text = zoom && zoom->SettingForScript() ? given : BoundedAttributeText(name, given);
    if (SetAttributeValue(name, text))
        return;
    auto [entry, added] = customAttributes.try_emplace(name);
    // The bytes the entry took before: none for a new one, else name and old text. Setting "speed"
    // to "10" adds 5 + 2 = 7; changing it to "250" has had 7 and has 8, so both totals grow by 1.
    const size_t had = entry->second.size() + (added ? 0 : name.size());
    entry->second = text;
    const size_t has = name.size() + text.size();
    customAttributeBytes = customAttributeBytes - had + has;
    // Each size is made signed before the subtraction, because a shorter text gives a negative
    // change.
    if (zoom)
        zoom->AddCustomAttributeBytes(ptrdiff_t(has) - ptrdiff_t(had));
}

void ZObject::SetScriptAttribute(const std::string& name, const std::string& text)
{
    const Zoom::LogScope scope(zoom, project);
    const Zoom::ScriptSetScope script(zoom);
    // A declared name is counted by its name and text, even when the text did not parse. An
    // undeclared one goes on to SetAttribute, which stores it as custom and does the counting
    // itself; counting it here too would double it.
    if (SetAttributeValue(name, text))
        CountScriptText(name, name.size() + text.size());
    else
        SetAttribute(name, text);
}

void ZObject::CountScriptText(const std::string& name, size_t bytes)
{
    if (customAttributes.count(name))
        return;
    // A name not counted yet starts at 0, and only the difference is passed on. Setting "id" to
    // "door" counts 6; setting it to "x" afterwards counts 3 and takes 3 off the totals.
    size_t& counted = scriptTextBytes[name];
    AddScriptTextBytes(ptrdiff_t(bytes) - ptrdiff_t(counted));
    counted = bytes;
}

void ZObject::AddScriptTextBytes(ptrdiff_t delta)
{
    // A negative delta wraps when converted to size_t, and the unsigned addition wraps back: 10
    // plus size_t(-3) is 7.
    customAttributeBytes += size_t(delta);
    if (zoom)
        zoom->AddCustomAttributeBytes(delta);
}

size_t ZObject::TreeScriptTextBytes() const
{
    size_t bytes = customAttributeBytes;
    for (const ZObject* child : children)
        bytes += child->TreeScriptTextBytes();
    return bytes;
}

void ZObject::ForgetCustomAttributes()
{
    // The root's total must be reduced before the object's own count is zeroed, and while the
    // object still points to its root, or the bytes would stay in the total for good.
    if (zoom)
        zoom->AddCustomAttributeBytes(-ptrdiff_t(customAttributeBytes));
    customAttributeBytes = 0;
    customAttributes.clear();
    // The counts by name have to go together with the sum: a leftover count of 6 would turn the
    // next text of 3 bytes into a change of -3 against a sum of 0.
    scriptTextBytes.clear();
}

bool ZObject::FindAttribute(const std::string& name, std::string& text) const
{
    // A declared attribute wins, even when its value is empty; custom ones are searched only for a
    // name no catalogue lookup answers.
    if (GetAttributeValue(name, text))
        return true;
    auto it = customAttributes.find(name);
    if (it == customAttributes.end()) {
        text.clear();
        return false;
    }
    text = it->second;
    return true;
}

std::string ZObject::GetAttribute(const std::string& name) const
{
    std::string text;
    // The result of the search is dropped, so a missing attribute and an empty one look the same
    // here; IsAttribute tells them apart.
    FindAttribute(name, text);
    return text;
}

bool ZObject::IsAttribute(const std::string& name) const
{
    return DeclaresAttribute(name) || customAttributes.contains(name);
}

void ZObject::PrintAttributes(std::string& text, uint32_t flags) const
{
    text.clear();
    ZAttributeSet set;
    GetModifiedAttributes(set, false);
    if (flags & SAVE_NO_SERIAL_NUMBERS)
        set.erase("serialNumber");
    // Custom attributes have no default to compare with, so they are added whatever their text.
    for (const auto& [name, value] : customAttributes)
        set.emplace(name, value);
    for (const auto& [name, value] : set) {
        // The space goes before every pair but the first, giving x="1" y="2" with none at either
        // end; the caller has to separate the text from the element's tag.
        if (!text.empty())
            text += ' ';
        text += name + "=\"" + escapeAttribute(value) + "\"";
    }
}
