/*
 * Builds the body as text in the order of the calls. SetStyle stores a value and marks the styles
 * pending; the next AddPath closes the open group and starts one with every stored style;
 * WriteDocument wraps the body in header and root element. Values persist from group to group
 * until overwritten or Reset, so a later group repeats the earlier styles.
 */
#include "SvgWriter.h"

#include "graphics/svg/svgXml.h"

#include <cstdio>

namespace {

const char* const kStyleNames[SvgWriter::StyleCount] = {
    "opacity",      "stroke",      "stroke-width", "stroke-linejoin", "stroke-linecap",
    "stroke-dasharray", "stroke-opacity", "fill",  "fill-opacity",    "fill-rule",
    "text-anchor",  "font-size",   "font-family",  "transform",
};

std::string formatted(double value)
{
    // The first call only measures, because %f writes a large double with hundreds of digits. A
    // failed measurement gives an empty text.
    const int n = std::snprintf(nullptr, 0, "%f", value);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", value);
    return text;
}

} // namespace

void SvgWriter::SetStyle(Style style, const std::string& value)
{
    if (style < 0 || style >= StyleCount)
        return;
    styles[style] = value;
    stylePending = true;
}

bool SvgWriter::AddPath(const char* pathData)
{
    // This comes before the null check, so a null path also switches groups and uses up the
    // pending mark.
    if (stylePending) {
        if (!noGroupOpen)
            body += "\t</g>\n";
        OpenGroup();
        noGroupOpen = false;
    }
    stylePending = false;
    if (!pathData)
        return false;
    body += noGroupOpen ? "\t" : "\t\t";
    body += "<path d=\"";
    body += encodeXmlAttribute(pathData); // markup characters as data the reader turns back
    body += "\"/>\n";
    return true;
}

void SvgWriter::OpenGroup()
{
    body += "\t<g";
    for (int i = 0; i < StyleCount; ++i) {
        if (styles[i].empty())
            continue;
        body += ' ';
        body += kStyleNames[i];
        body += "=\"";
        body += encodeXmlAttribute(styles[i]);
        body += '"';
    }
    body += ">\n";
}

void SvgWriter::WriteDocument(std::string& out, double documentWidth, double documentHeight) const
{
    out = "<?xml version=\"1.0\" standalone=\"no\"?>\n"
          "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
    out += "<svg width=\"" + formatted(documentWidth >= 0 ? documentWidth : width) + "\" height=\"" +
           formatted(documentHeight >= 0 ? documentHeight : height) + "\"";
    out += " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
           " xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\""
           " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\">\n";
    out += "  <sodipodi:namedview inkscape:pagecheckerboard=\"true\"/>\n";
    out += body;
    // The closing tag goes to the output and not to the body, so more paths can be added to the
    // open group and the document written again.
    if (!noGroupOpen)
        out += "\t</g>\n";
    out += "</svg>\n";
}

void SvgWriter::Reset()
{
    body.clear();
    width = height = 0;
    noGroupOpen = true;
    stylePending = false;
    for (std::string& s : styles)
        s.clear();
}
