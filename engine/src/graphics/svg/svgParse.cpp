// The SVG document reader: walks the elements with the pull reader, keeps the inherited
// attributes on a stack, and turns every drawing element into a shape of cubic paths in
// document pixels.
#include "graphics/svg/SvgDocument.h"
#include "graphics/svg/svgPathBuilder.h"
#include "graphics/svg/svgXml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// x' = a x + c y + e, y' = b x + d y + f
struct Transform {
    // The defaults are the identity, so an element without a transform keeps its parent's.
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // this, then next
    Transform Then(const Transform& n) const
    {
        // Order matters: scaling by 2 and then moving by 10 takes x = 3 to 16, the other way round
        // to 26.
        return {a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c, c * n.b + d * n.d, e * n.a + f * n.c + n.e,
                e * n.b + f * n.d + n.f};
    }
    SvgPoint Apply(SvgPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    // One factor for stroke widths, which are a single number and cannot follow an uneven scale:
    // scaling by 2 across and 4 down gives 3, a pure rotation 1.
    float AverageScale() const
    {
        const float sx = std::sqrt(a * a + c * c), sy = std::sqrt(b * b + d * d);
        return (sx + sy) * 0.5f;
    }
};

// The state an element passes to its children, who start from a copy. The transform is the whole
// chain up to the root and opacity a running product; most other fields hold the last value set.
struct Attributes {
    Transform transform;
    // The first member is `none`: by default shapes are filled black and not stroked.
    SvgPaint fill{false, 0, 0, 0, 255};
    SvgPaint stroke{true, 0, 0, 0, 255};
    float fillOpacity = 1, strokeOpacity = 1, opacity = 1;
    float strokeWidth = 1, miterLimit = 4;
    SvgFillRule fillRule = SvgFillRule::NonZero;
    SvgLineJoin lineJoin = SvgLineJoin::Miter;
    SvgLineCap lineCap = SvgLineCap::Butt;
    SvgPaint color{false, 0, 0, 0, 255}; // currentColor
    float fontSize = 16;
    bool visible = true;
    std::string id;
};

// Searched from the top without regard to case; a name that is not listed paints nothing.
const struct NamedColor {
    const char* name;
    uint8_t r, g, b;
} kColors[] = {
    {"black", 0, 0, 0},         {"white", 255, 255, 255},   {"red", 255, 0, 0},        {"lime", 0, 255, 0},
    {"green", 0, 128, 0},       {"blue", 0, 0, 255},        {"yellow", 255, 255, 0},   {"cyan", 0, 255, 255},
    {"aqua", 0, 255, 255},      {"magenta", 255, 0, 255},   {"fuchsia", 255, 0, 255},  {"gray", 128, 128, 128},
    {"grey", 128, 128, 128},    {"silver", 192, 192, 192},  {"maroon", 128, 0, 0},     {"olive", 128, 128, 0},
    {"navy", 0, 0, 128},        {"purple", 128, 0, 128},    {"teal", 0, 128, 128},     {"orange", 255, 165, 0},
    {"brown", 165, 42, 42},     {"pink", 255, 192, 203},    {"gold", 255, 215, 0},     {"darkgray", 169, 169, 169},
    {"darkgrey", 169, 169, 169}, {"lightgray", 211, 211, 211}, {"lightgrey", 211, 211, 211},
    {"darkred", 139, 0, 0},     {"darkgreen", 0, 100, 0},   {"darkblue", 0, 0, 139},   {"skyblue", 135, 206, 235},
    {"orangered", 255, 69, 0},  {"crimson", 220, 20, 60},   {"violet", 238, 130, 238}, {"indigo", 75, 0, 130},
    {"tan", 210, 180, 140},     {"khaki", 240, 230, 140},   {"salmon", 250, 128, 114}, {"coral", 255, 127, 80},
    {"tomato", 255, 99, 71},    {"steelblue", 70, 130, 180}, {"slategray", 112, 128, 144},
    {"dimgray", 105, 105, 105}, {"whitesmoke", 245, 245, 245},
};

// A text of blanks alone comes back empty. The casts matter because isspace is undefined for
// negative char values.
std::string trimmed(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Answers -1 for anything that is not a hexadecimal digit, which parseColor takes as a refusal.
int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// A colour text; false for paint servers and unknown texts (which paint nothing).
bool parseColor(const std::string& text, const Attributes& at, SvgPaint& out)
{
    const std::string v = trimmed(text);
    // Alpha stays at 255 here; the opacity attributes are folded in by addShape.
    out = SvgPaint{false, 0, 0, 0, 255};
    if (v.empty())
        return false;
    if (v[0] == '#') {
        int d[6];
        const size_t n = v.size() - 1;
        if (n != 3 && n != 6)
            return false;
        for (size_t i = 0; i < n; ++i)
            if ((d[i] = hexDigit(v[i + 1])) < 0)
                return false;
        if (n == 3) {
            // A short digit stands for itself twice, and 16 d + d is 17 d: f becomes 255, 8
            // becomes 136.
            out.r = uint8_t(d[0] * 17), out.g = uint8_t(d[1] * 17), out.b = uint8_t(d[2] * 17);
        } else {
            out.r = uint8_t(d[0] * 16 + d[1]), out.g = uint8_t(d[2] * 16 + d[3]), out.b = uint8_t(d[4] * 16 + d[5]);
        }
        return true;
    }
    if (strncasecmp(v.c_str(), "rgb(", 4) == 0) {
        const char* p = v.c_str() + 4;
        uint8_t rgb[3];
        // The loop itself steps over spaces and a percent sign only; commas between the channels
        // are left to readSvgNumber.
        for (uint8_t& channel : rgb) {
            float value;
            if (!readSvgNumber(p, value))
                return false;
            while (*p == ' ')
                ++p;
            if (*p == '%') {
                // 50% becomes 127.5, which the rounding below stores as 128.
                value = value * 255 / 100;
                ++p;
            }
            // Clamping comes before the rounding: 255 + 0.5 still truncates to 255, while a larger
            // value would not fit the byte.
            channel = uint8_t(std::clamp(value, 0.0f, 255.0f) + 0.5f);
        }
        out.r = rgb[0], out.g = rgb[1], out.b = rgb[2];
        return true;
    }
    if (strcasecmp(v.c_str(), "currentColor") == 0) {
        // Depends on start having applied the element's color attribute before its fill and
        // stroke.
        out = at.color;
        return true;
    }
    for (const NamedColor& c : kColors)
        if (strcasecmp(v.c_str(), c.name) == 0) {
            out.r = c.r, out.g = c.g, out.b = c.b;
            return true;
        }
    return false;
}

// A length in document pixels: px at 96 dots per inch; percentages of `reference`.
float parseLength(const std::string& text, float fontSize, float reference)
{
    const char* p = text.c_str();
    float value = 0;
    // A text without a readable number is a length of 0, the same as a missing attribute in
    // attrLength.
    if (!readSvgNumber(p, value))
        return 0;
    while (*p == ' ')
        ++p;
    if (std::strncmp(p, "px", 2) == 0)
        return value;
    // 72 points make an inch of 96 pixels, so 12pt is 16.
    if (std::strncmp(p, "pt", 2) == 0)
        return value * 96.0f / 72.0f;
    if (std::strncmp(p, "pc", 2) == 0)
        return value * 96.0f / 6.0f;
    if (std::strncmp(p, "mm", 2) == 0)
        return value * 96.0f / 25.4f;
    if (std::strncmp(p, "cm", 2) == 0)
        return value * 96.0f / 2.54f;
    if (std::strncmp(p, "in", 2) == 0)
        return value * 96.0f;
    if (std::strncmp(p, "em", 2) == 0)
        return value * fontSize;
    // No font is measured: the x-height is taken as 0.52 of the font size.
    if (std::strncmp(p, "ex", 2) == 0)
        return value * fontSize * 0.52f;
    if (*p == '%')
        return value / 100.0f * reference;
    // A bare number, or one with a unit not listed above, counts as pixels.
    return value;
}

// An unreadable text counts as fully opaque, so a bad value does not hide the shape. 50% gives
// 0.5, and results are held within 0 to 1.
float parseOpacity(const std::string& text)
{
    const char* p = text.c_str();
    float v = 1;
    if (!readSvgNumber(p, v))
        return 1;
    if (*p == '%')
        v /= 100;
    return std::clamp(v, 0.0f, 1.0f);
}

// Reads the functions from left to right and folds each in front of the earlier ones:
// "translate(10,0) scale(2)" takes x = 3 first to 6, then to 16. An empty text gives the identity.
Transform parseTransform(const std::string& text)
{
    Transform result;
    const char* p = text.c_str();
    for (;;) {
        while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ','))
            ++p;
        if (!*p)
            break;
        const char* name = p;
        while (*p && std::isalpha(static_cast<unsigned char>(*p)))
            ++p;
        const std::string fn(name, size_t(p - name));
        while (*p == ' ')
            ++p;
        // A malformed list ends here, and the transforms read before it still count.
        if (fn.empty() || *p != '(')
            break;
        ++p;
        float v[6] = {0, 0, 0, 0, 0, 0};
        const int n = readSvgNumbers(p, v, 6);
        // Skips whatever follows the numbers that were read, so surplus arguments do not upset the
        // next function.
        while (*p && *p != ')')
            ++p;
        if (*p == ')')
            ++p;
        Transform t;
        if (fn == "matrix" && n == 6) {
            t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        } else if (fn == "translate" && n >= 1) {
            t.e = v[0];
            // A single number moves along x only, whereas a single number for scale below applies
            // to both axes.
            t.f = n > 1 ? v[1] : 0;
        } else if (fn == "scale" && n >= 1) {
            t.a = v[0];
            t.d = n > 1 ? v[1] : v[0];
        } else if (fn == "rotate" && n >= 1) {
            const float r = v[0] * float(M_PI) / 180.0f, cs = std::cos(r), sn = std::sin(r);
            // With y pointing down, a positive angle turns clockwise on the screen: at 90 degrees
            // (1, 0) goes to (0, 1).
            const Transform rot{cs, sn, -sn, cs, 0, 0};
            if (n >= 3) {
                // Turning about a point: it is moved to the origin, the rotation applied, and the
                // point moved back.
                const Transform to{1, 0, 0, 1, -v[1], -v[2]}, back{1, 0, 0, 1, v[1], v[2]};
                t = to.Then(rot).Then(back);
            } else {
                t = rot;
            }
        } else if (fn == "skewX" && n >= 1) {
            t.c = std::tan(v[0] * float(M_PI) / 180.0f);
        } else if (fn == "skewY" && n >= 1) {
            t.b = std::tan(v[0] * float(M_PI) / 180.0f);
        } else {
            // An unknown function or a wrong number of arguments ends the list and keeps the
            // transforms before it.
            break;
        }
        // Each listed transform applies to what follows it: the last one first.
        result = t.Then(result);
    }
    return result;
}

// Reads one document in a single walk. Run handles the events, start gives each element a stack
// entry and perhaps a shape, and finish maps the shapes into the document's size, which may depend
// on all of them and so has to wait for the end. Run does not reset the root and viewBox fields,
// so each document needs a new Parser.
class Parser {
public:
    bool Run(const char* text, size_t length, SvgDocument& doc, std::string* error);

private:
    void start(const SvgXmlReader& reader);
    void applyAttribute(Attributes& at, const std::string& name, const std::string& value);
    void applyStyle(Attributes& at, const std::string& style);
    void addShape(const Attributes& at, SvgPathBuilder& builder);
    float attrLength(const std::string& name, float reference) const;
    const std::string* attr(const char* name) const;
    void finish();

    SvgDocument* doc = nullptr;
    // One entry per open element above a base entry with the defaults, so between events the size
    // is depth + 1.
    std::vector<Attributes> stack;
    // Borrowed from the reader by start for the element in hand; attr and attrLength may be called
    // only while it is set.
    const std::vector<std::pair<std::string, std::string>>* current = nullptr;
    int skipDepth = 0; // > 0 while inside skipped content
    // Open elements that own a stack entry; skipped ones are counted in skipDepth instead.
    int depth = 0;
    bool sawRoot = false;
    // Left, top, width and height in user units, to be used only when hasViewBox is true.
    float viewBox[4] = {0, 0, 0, 0};
    bool hasViewBox = false;
    std::string aspect;
    // 0 while the root has declared no usable size; finish then looks for another source.
    float rootWidth = 0, rootHeight = 0;
};

// The first attribute of that name, or null. The pointer leads into the reader's own list, so it
// is not kept beyond the element.
const std::string* Parser::attr(const char* name) const
{
    for (const auto& [key, value] : *current)
        if (key == name)
            return &value;
    return nullptr;
}

// A missing attribute gives 0. Font-relative units use the top stack entry, which is the element's
// own because start pushes it before asking for lengths.
float Parser::attrLength(const std::string& name, float reference) const
{
    const std::string* v = attr(name.c_str());
    return v ? parseLength(*v, stack.back().fontSize, reference) : 0;
}

// Changes one field of the element's entry; presentation attributes and style declarations both
// come through here, and names it does not know are ignored.
void Parser::applyAttribute(Attributes& at, const std::string& name, const std::string& value)
{
    if (name == "style") {
        applyStyle(at, value);
    } else if (name == "fill") {
        // "none" and a colour that cannot be read end alike: the inherited paint is replaced by no
        // paint.
        if (trimmed(value) == "none")
            at.fill = SvgPaint{true, 0, 0, 0, 255};
        else if (!parseColor(value, at, at.fill))
            at.fill = SvgPaint{true, 0, 0, 0, 255};
    } else if (name == "stroke") {
        if (trimmed(value) == "none")
            at.stroke = SvgPaint{true, 0, 0, 0, 255};
        else if (!parseColor(value, at, at.stroke))
            at.stroke = SvgPaint{true, 0, 0, 0, 255};
    } else if (name == "color") {
        parseColor(value, at, at.color);
    } else if (name == "fill-opacity") {
        at.fillOpacity = parseOpacity(value);
    } else if (name == "stroke-opacity") {
        at.strokeOpacity = parseOpacity(value);
    } else if (name == "opacity") {
        // Opacity multiplies where the other attributes replace: 0.5 on a group and 0.5 on its
        // child leave 0.25. Shapes are kept without their groups, so each has to carry the whole
        // product.
        at.opacity *= parseOpacity(value);
    } else if (name == "stroke-width") {
        // A negative width becomes 0.
        at.strokeWidth = std::max(0.0f, parseLength(value, at.fontSize, 1));
    } else if (name == "stroke-miterlimit") {
        // A miter cannot be shorter than the stroke is wide, so limits below 1 are raised to 1.
        at.miterLimit = std::max(1.0f, parseLength(value, at.fontSize, 1));
    } else if (name == "fill-rule") {
        at.fillRule = trimmed(value) == "evenodd" ? SvgFillRule::EvenOdd : SvgFillRule::NonZero;
    } else if (name == "stroke-linejoin") {
        const std::string v = trimmed(value);
        at.lineJoin = v == "round" ? SvgLineJoin::Round : v == "bevel" ? SvgLineJoin::Bevel : SvgLineJoin::Miter;
    } else if (name == "stroke-linecap") {
        const std::string v = trimmed(value);
        at.lineCap = v == "round" ? SvgLineCap::Round : v == "square" ? SvgLineCap::Square : SvgLineCap::Butt;
    } else if (name == "display") {
        // Nothing sets the flag back, so a descendant of a hidden group stays hidden whatever its
        // own display says. Its shapes are still stored, for callers that want outlines regardless
        // of visibility.
        if (trimmed(value) == "none")
            at.visible = false;
    } else if (name == "font-size") {
        // Relative sizes refer to the size in force so far: 150% of 16 is 24.
        at.fontSize = parseLength(value, at.fontSize, at.fontSize);
    } else if (name == "transform") {
        // The element's own transform acts first, then the chain inherited from its ancestors.
        at.transform = parseTransform(value).Then(at.transform);
    } else if (name == "id") {
        at.id = value;
    }
}

// Splits the text at semicolons and sends each declaration through applyAttribute, so a later one
// overrides an earlier one of the same name, except for opacity, which multiplies.
void Parser::applyStyle(Attributes& at, const std::string& style)
{
    size_t pos = 0;
    while (pos < style.size()) {
        size_t semi = style.find(';', pos);
        // The last declaration needs no semicolon after it.
        if (semi == std::string::npos)
            semi = style.size();
        const std::string item = style.substr(pos, semi - pos);
        const size_t colon = item.find(':');
        // An item without a colon, such as the empty one after a doubled semicolon, is passed
        // over.
        if (colon != std::string::npos) {
            const std::string key = trimmed(item.substr(0, colon));
            // A style cannot set a transform or nest another style.
            if (key != "style" && key != "transform")
                applyAttribute(at, key, trimmed(item.substr(colon + 1)));
        }
        pos = semi + 1;
    }
}

void Parser::addShape(const Attributes& at, SvgPathBuilder& builder)
{
    // Groups, the root and elements without geometry leave the builder empty and add no shape.
    std::vector<SvgPath> paths = builder.Take();
    if (paths.empty())
        return;
    SvgShape shape;
    shape.id = at.id;
    shape.fill = at.fill;
    // The separate opacity becomes the paint's alpha, rounded: 0.5 gives 128. Absent paints are
    // left alone.
    if (!shape.fill.none)
        shape.fill.a = uint8_t(std::clamp(at.fillOpacity * 255.0f + 0.5f, 0.0f, 255.0f));
    shape.stroke = at.stroke;
    if (!shape.stroke.none)
        shape.stroke.a = uint8_t(std::clamp(at.strokeOpacity * 255.0f + 0.5f, 0.0f, 255.0f));
    shape.opacity = at.opacity;
    // The width is given in the element's units, so it is scaled along with the points; finish
    // scales both again for the viewBox.
    shape.strokeWidth = at.strokeWidth * at.transform.AverageScale();
    shape.miterLimit = at.miterLimit;
    shape.fillRule = at.fillRule;
    shape.lineJoin = at.lineJoin;
    shape.lineCap = at.lineCap;
    shape.visible = at.visible;
    // The builder works in the element's own coordinates; this takes the points to those of the
    // root.
    for (SvgPath& path : paths)
        for (SvgPoint& p : path.points)
            p = at.transform.Apply(p);
    shape.paths = std::move(paths);
    doc->shapes.push_back(std::move(shape));
}

// Always pushes exactly one entry, even for an element that draws nothing. Run relies on this when
// it pops at the end tag or right after a self-closing element.
void Parser::start(const SvgXmlReader& reader)
{
    const std::string& name = reader.Name();
    current = &reader.Attributes();
    Attributes at = stack.back();
    // An id names one element and is not inherited.
    at.id.clear();
    // currentColor means the element's colour, wherever the colour is written.
    for (const auto& [key, value] : *current)
        if (key == "color")
            applyAttribute(at, key, value);
    for (const auto& [key, value] : *current)
        if (key != "color")
            applyAttribute(at, key, value);
    // Must come before the shapes are built: attrLength takes the font size from the top of the
    // stack.
    stack.push_back(at);
    const Attributes& a = stack.back();

    // What percentages refer to. The root is handled before its own sizes are known, but its
    // branch does not use these values.
    const float refW = hasViewBox ? viewBox[2] : rootWidth, refH = hasViewBox ? viewBox[3] : rootHeight;
    SvgPathBuilder builder;
    // Only the outermost svg sets the document's size; a nested one matches no branch and acts as
    // a group.
    if (name == "svg" && !sawRoot) {
        sawRoot = true;
        if (const std::string* vb = attr("viewBox")) {
            const char* p = vb->c_str();
            // A box without four numbers or with no area is ignored, which also keeps finish from
            // dividing by zero.
            hasViewBox = readSvgNumbers(p, viewBox, 4) == 4 && viewBox[2] > 0 && viewBox[3] > 0;
        }
        // Read after the viewBox because percentages refer to it: 100% of a box 200 wide is 200.
        // Without a box they give 0, as if no size were declared.
        if (const std::string* w = attr("width"))
            rootWidth = parseLength(*w, a.fontSize, hasViewBox ? viewBox[2] : 0);
        if (const std::string* h = attr("height"))
            rootHeight = parseLength(*h, a.fontSize, hasViewBox ? viewBox[3] : 0);
        if (const std::string* par = attr("preserveAspectRatio"))
            aspect = trimmed(*par);
    } else if (name == "path") {
        if (const std::string* d = attr("d"))
            builder.AddPathData(*d);
    } else if (name == "rect") {
        const std::string* rxText = attr("rx");
        const std::string* ryText = attr("ry");
        // attrLength gives 0 for a missing attribute as well, so an absent corner radius is passed
        // as -1 to keep it apart from a radius of 0.
        builder.AddRect(attrLength("x", refW), attrLength("y", refH), attrLength("width", refW),
                        attrLength("height", refH), rxText ? attrLength("rx", refW) : -1,
                        ryText ? attrLength("ry", refH) : -1);
    } else if (name == "circle") {
        // A percentage radius belongs to neither axis, so it refers to the diagonal divided by the
        // root of 2: 100 for a 100 by 100 area, about 353.6 for 300 by 400.
        const float diagonal = std::sqrt(refW * refW + refH * refH) / std::sqrt(2.0f);
        const float r = attrLength("r", diagonal);
        builder.AddEllipse(attrLength("cx", refW), attrLength("cy", refH), r, r);
    } else if (name == "ellipse") {
        builder.AddEllipse(attrLength("cx", refW), attrLength("cy", refH), attrLength("rx", refW),
                           attrLength("ry", refH));
    } else if (name == "line") {
        builder.MoveTo(attrLength("x1", refW), attrLength("y1", refH));
        builder.LineTo(attrLength("x2", refW), attrLength("y2", refH));
    } else if (name == "polyline" || name == "polygon") {
        // The flag tells the two apart: true for a polygon, false for a polyline.
        if (const std::string* points = attr("points"))
            builder.AddPolyline(*points, name == "polygon");
    }
    addShape(a, builder);
}

// Document size and the viewBox: shapes are scaled into the width and height the document
// declares, aligned as preserveAspectRatio asks (centred and fitted whole by default).
void Parser::finish()
{
    float width = rootWidth, height = rootHeight;
    if (hasViewBox) {
        // A side that is not declared takes the viewBox's own, which is a scale of 1 along that
        // axis before any fitting.
        if (width <= 0)
            width = viewBox[2];
        if (height <= 0)
            height = viewBox[3];
    }
    if (!hasViewBox && (width <= 0 || height <= 0)) {
        // No size at all: the shapes' extent.
        float maxX = 0, maxY = 0;
        // The extent is measured from the origin, so parts at negative coordinates do not enlarge
        // the document.
        for (const SvgShape& s : doc->shapes)
            for (const SvgPath& p : s.paths)
                for (const SvgPoint& q : p.points)
                    maxX = std::max(maxX, q.x), maxY = std::max(maxY, q.y);
        if (width <= 0)
            width = maxX;
        if (height <= 0)
            height = maxY;
    }
    if (hasViewBox) {
        float sx = width / viewBox[2], sy = height / viewBox[3];
        float tx = -viewBox[0] * sx, ty = -viewBox[1] * sy;
        // Only a value that begins with "none" stretches the axes separately. A missing attribute
        // leaves the text empty and gets the centred fit.
        if (aspect.rfind("none", 0) != 0) {
            const bool slice = aspect.find("slice") != std::string::npos;
            // The smaller scale shows the whole box, the larger one covers the document and lets
            // the box overhang. A 100 by 50 box at the origin in 200 by 200 has scales 2 and 4:
            // fitting takes 2, leaves 100 spare rows and, centred, moves everything down by 50.
            const float s = slice ? std::max(sx, sy) : std::min(sx, sy);
            const float spareX = width - viewBox[2] * s, spareY = height - viewBox[3] * s;
            const float alignX = aspect.find("xMin") != std::string::npos   ? 0
                                 : aspect.find("xMax") != std::string::npos ? 1
                                                                            : 0.5f;
            const float alignY = aspect.find("YMin") != std::string::npos   ? 0
                                 : aspect.find("YMax") != std::string::npos ? 1
                                                                            : 0.5f;
            sx = sy = s;
            // The box's corner goes to the origin, then the spare room is shared out. With "slice"
            // the spare is negative or 0, so the overhang is divided in the same way.
            tx = -viewBox[0] * s + spareX * alignX;
            ty = -viewBox[1] * s + spareY * alignY;
        }
        // After a uniform fit both scales are equal and this is exact; only a stretched drawing
        // gets an average.
        const float strokeScale = (sx + sy) * 0.5f;
        for (SvgShape& s : doc->shapes) {
            s.strokeWidth *= strokeScale;
            for (SvgPath& p : s.paths)
                for (SvgPoint& q : p.points)
                    q = {q.x * sx + tx, q.y * sy + ty};
        }
    }
    // Measured after the scaling above, so the bounds are in document pixels. They include control
    // points and can be wider than the curves themselves.
    for (SvgShape& s : doc->shapes) {
        float b[4] = {1e30f, 1e30f, -1e30f, -1e30f};
        for (const SvgPath& p : s.paths)
            for (const SvgPoint& q : p.points) {
                b[0] = std::min(b[0], q.x), b[1] = std::min(b[1], q.y);
                b[2] = std::max(b[2], q.x), b[3] = std::max(b[3], q.y);
            }
        std::copy(b, b + 4, s.bounds);
    }
    doc->width = std::max(0.0f, width);
    doc->height = std::max(0.0f, height);
}

bool Parser::Run(const char* text, size_t length, SvgDocument& out, std::string* error)
{
    doc = &out;
    // Clears the caller's document first, so a failed parse leaves it empty and not with its
    // former shapes.
    out = SvgDocument();
    // The base entry holds the defaults. It is not popped, because End pops only while depth is
    // above 0, so stack.back() is valid throughout.
    stack.assign(1, Attributes());
    SvgXmlReader reader(text, length);
    // Elements whose children are not drawn in place.
    static const char* const kSkipped[] = {"defs",    "symbol", "marker", "mask", "pattern", "clipPath",
                                           "linearGradient", "radialGradient", "style", "text", "title",
                                           "desc", "metadata"};
    for (;;) {
        const SvgXmlReader::Event e = reader.Next();
        if (e == SvgXmlReader::Event::Done)
            break;
        if (e == SvgXmlReader::Event::Error) {
            if (!sawRoot) {
                if (error)
                    *error = "the text is cut off before an svg element";
                return false;
            }
            break; // keep what was read
        }
        if (e == SvgXmlReader::Event::End) {
            // Skipped elements are nested inside the open ones, so their end tags have to be used
            // up before any stack entry is popped.
            if (skipDepth > 0)
                --skipDepth;
            else if (depth > 0) {
                --depth;
                stack.pop_back();
            }
            continue;
        }
        const bool open = !reader.SelfClosing();
        // Skips whole subtrees: inside skipped content, beyond the depth limit, or before the
        // root. Only open elements are counted, since the count must fall once for each end tag.
        if (skipDepth > 0 || depth >= kSvgMaxDepth || (!sawRoot && reader.Name() != "svg")) {
            if (open)
                ++skipDepth;
            continue;
        }
        const bool skipChildren = std::any_of(std::begin(kSkipped), std::end(kSkipped),
                                              [&](const char* s) { return reader.Name() == s; });
        if (skipChildren) {
            if (open)
                ++skipDepth;
            continue;
        }
        start(reader);
        // An open element keeps its entry for its children until its end tag; a self-closing one
        // has none and gives it up at once.
        if (open)
            ++depth;
        else
            stack.pop_back();
    }
    if (!sawRoot) {
        if (error)
            *error = "no svg element";
        return false;
    }
    finish();
    return true;
}

} // namespace

bool parseSvg(const char* text, size_t length, SvgDocument& document, std::string* error)
{
    if (!text) {
        if (error)
            *error = "no text";
        return false;
    }
    Parser parser;
    return parser.Run(text, length, document, error);
}

void flattenSvgCubic(SvgPoint p0, SvgPoint p1, SvgPoint p2, SvgPoint p3, float tolerance, int maxLevel,
                     std::vector<SvgPoint>& out)
{
    struct Piece {
        SvgPoint a, b, c, d;
        int level;
    };
    // Depth first, first half before the second, without recursion.
    Piece stackBuf[64];
    // Each split takes one piece and puts back two a level deeper, so with levels held to 30 at
    // most 31 pieces wait at a time.
    int top = 0;
    stackBuf[top++] = {p0, p1, p2, p3, 0};
    maxLevel = std::clamp(maxLevel, 0, 30);
    const float tol2 = tolerance * tolerance;
    while (top > 0) {
        const Piece q = stackBuf[--top];
        // Distance of the control points from the chord.
        const float dx = q.d.x - q.a.x, dy = q.d.y - q.a.y;
        // A cross product with the chord is the distance from its line times its length; the
        // length is left in to avoid a root and a division.
        const float d2 = std::fabs((q.b.x - q.d.x) * dy - (q.b.y - q.d.y) * dx);
        const float d3 = std::fabs((q.c.x - q.d.x) * dy - (q.c.y - q.d.y) * dx);
        const float chord2 = dx * dx + dy * dy;
        // Both sides are squared: the two distances together may reach twice the tolerance. With a
        // chord of 10 and control points 1 off it, the sum is 20, and 400 <= 1 x 100 x 4 passes at
        // a tolerance of 1.
        const bool flat = (d2 + d3) * (d2 + d3) <= tol2 * chord2 * 4 ||
                          (chord2 < 1e-12f && std::fabs(q.b.x - q.a.x) + std::fabs(q.b.y - q.a.y) +
                                                      std::fabs(q.c.x - q.a.x) + std::fabs(q.c.y - q.a.y) <=
                                                  tolerance);
        // A piece that may not be split further still gives its end point, so the line stays
        // connected and reaches the curve's end.
        if (flat || q.level >= maxLevel || top >= 62) {
            out.push_back(q.d);
            continue;
        }
        // Halving by midpoints: m lies on the curve, and each half is again a cubic that shares m
        // with the other.
        const SvgPoint ab{(q.a.x + q.b.x) / 2, (q.a.y + q.b.y) / 2}, bc{(q.b.x + q.c.x) / 2, (q.b.y + q.c.y) / 2},
            cd{(q.c.x + q.d.x) / 2, (q.c.y + q.d.y) / 2};
        const SvgPoint abc{(ab.x + bc.x) / 2, (ab.y + bc.y) / 2}, bcd{(bc.x + cd.x) / 2, (bc.y + cd.y) / 2};
        const SvgPoint m{(abc.x + bcd.x) / 2, (abc.y + bcd.y) / 2};
        // The second half goes in first because the stack hands back the latest piece first;
        // swapping the two would put the points out of order.
        stackBuf[top++] = {m, bcd, cd, q.d, q.level + 1};
        stackBuf[top++] = {q.a, ab, abc, m, q.level + 1};
    }
}
