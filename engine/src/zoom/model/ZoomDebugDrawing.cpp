// The root's debug drawing over the frame: every object's visual-debug overlays, then the
// inspector of the object under the pointer (its children's boxes and a box of coordinates).
#include "Zoom.h"

#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/vector/vprimitives.h"
#include "platform/input/cp_input.h"
#include "text/fonts/AFont.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Without a view, points pass through unchanged, so design coordinates then serve directly as
// screen coordinates.
Point2d toScreen(const SpriteSheet* view, Point2d p)
{
    return view ? view->ToScreenPoint(p) : p;
}

// The attribute lets the compiler check the arguments against the format string. It sits on a
// separate declaration because GCC does not accept it there on a definition.
std::string formatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string formatLine(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Text beyond 255 characters is cut and still terminated, so a very long object id shortens
    // its line instead of overrunning the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

} // namespace

// Draws the overlays of the trees below root first, then the inspector for the object under the
// pointer, which therefore lies on top. The root itself gets no overlay from this loop.
void Zoom::DrawObjectInspector(AFont* font, const Image* brush, uint32_t flags, double lineWidth)
{
    if (!flags)
        return;
    for (ZObject* child : root.GetChildren())
        child->DrawVisualDebugTree(font, brush, flags, lineWidth);

    int screenX = 0, screenY = 0;
    cp_getMousePos(&screenX, &screenY);
    const int designX = int(ToDesignX(screenX));
    const int designY = int(ToDesignY(screenY));
    // The overlays are already drawn here; the search under the pointer is skipped unless one of
    // the three flags that need its result is set.
    if (!(flags & (VDEBUG_MOUSE_INFO | VDEBUG_CHILDREN_RECT | VDEBUG_CHILDREN_WORLD_RECT)))
        return;
    ZObject* object = root.FindByPointInside(false, true, STATUS_ACTIVE | STATUS_VISIBLE, 0, designX, designY);
    if (!object)
        return;

    if (flags & VDEBUG_CHILDREN_WORLD_RECT) {
        const ZBox& box = object->childrenWorldRect;
        const Point2d a = toScreen(view, {box.left, box.top}), b = toScreen(view, {box.right, box.top});
        const Point2d c = toScreen(view, {box.right, box.bottom}), d = toScreen(view, {box.left, box.bottom});
        // Two triangles, a-b-c and a-c-d, fill the box: 6 vertices, 12 numbers. This box is
        // already in world space, so its corners need only the step to the screen.
        const double positions[12] = {a.x, a.y, b.x, b.y, c.x, c.y, a.x, a.y, c.x, c.y, d.x, d.y};
        cp_3d_drawTriangles(-1, nullptr, positions, 6, 1, 0.5, 0, 0.25);
    }
    if (flags & VDEBUG_CHILDREN_RECT) {
        const ZBox& box = object->childrenRect;
        Point2d corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
        // This box is in the object's own space, so each corner is mapped separately; a rotated
        // object gets a rotated outline instead of an upright one.
        for (Point2d& corner : corners) {
            object->MapToWorld(&corner);
            corner = toScreen(view, corner);
        }
        // The modulo closes the outline: for i = 3 the line runs from corner 3 back to corner 0.
        for (int i = 0; i < 4; ++i)
            drawBrushLine(brush, lineWidth, corners[i].x, corners[i].y, corners[(i + 1) % 4].x, corners[(i + 1) % 4].y,
                          1, 0.5, 0, 0.5);
    }
    if (!(flags & VDEBUG_MOUSE_INFO) || !font)
        return;

    font->ResetDrawState();
    // The box is laid out in screen coordinates, so virtual coordinates are off while it is drawn.
    // The old value is put back at the end; a return added in between would have to restore it
    // too.
    const int virtualCoordinates = font->GetVirtualCoordinates();
    font->SetVirtualCoordinates(0);
    // The lines below carry colour marks such as ^5 and ^1, which need this switched on before
    // they are measured and drawn.
    font->SetColorCodes(true);
    Point2d local = {double(designX), double(designY)};
    object->MapFromWorld(&local);
    std::vector<std::string> lines;
    lines.push_back(formatLine("Local: ^5'%s' [#%u] ^1(%d, %d)", object->GetId().c_str(), object->GetSerialNumber(),
                               int(local.x), int(local.y)));
    if (ZObject* parent = object->GetParent()) {
        Point2d inParent = {double(designX), double(designY)};
        parent->MapFromWorld(&inParent);
        lines.push_back(formatLine("Parent: ^6'%s' [#%u] ^1(%d, %d)", parent->GetId().c_str(),
                                   parent->GetSerialNumber(), int(inParent.x), int(inParent.y)));
    }
    lines.push_back(formatLine("World: (%d, %d)", designX, designY));
    // Takes the local point back out through the object's own mapping. Comparing this line with
    // the raw "Screen" line shows whether the mappings there and back agree.
    Point2d onScreen = local;
    object->MapToScreen(&onScreen);
    lines.push_back(formatLine("Local->Screen: (%d, %d)", int(onScreen.x), int(onScreen.y)));
    lines.push_back(formatLine("Screen: (%d, %d)", screenX, screenY));

    const double scale = view ? view->GetScale() : 1;
    const double gap = 3 * scale;
    double width = 0, height = 0;
    std::vector<double> heights;
    // All lines are measured before any is drawn, because the background must be filled first and
    // needs the widest line and the total height.
    for (const std::string& line : lines) {
        width = std::max(width, font->StringWidth(line.c_str()));
        heights.push_back(font->StringHeight(line.c_str()));
        height += heights.back();
    }
    // Gaps lie only between lines: five lines have four gaps, and four have three when the object
    // has no parent.
    height += gap * double(lines.size() - 1);

    // Beside the pointer, on the side that keeps it inside the visible design area.
    const double offset = 25 * scale;
    double x = screenX + offset, y = screenY + offset;
    if (view) {
        const Matrix4::Rect visible = view->GetVisibleDesignRect();
        // Each axis flips on its own. At scale 1 with the pointer at 780, a width of 100 and a
        // right edge at 800, x starts at 805, would end at 905, and so becomes 780 - 25 - 100 =
        // 655.
        if (x + width > view->ToScreenX(visible.x2))
            x = screenX - offset - width;
        if (y + height > view->ToScreenY(visible.y2))
            y = screenY - offset - height;
    }
    cp_3d_fillRect(int(x), int(y), int(x + width), int(y + height), 0, 0, 0, 0.4);
    double lineY = y;
    for (size_t i = 0; i < lines.size(); ++i) {
        font->Drawf(int(x), int(lineY), "%s", lines[i].c_str());
        lineY += heights[i] + gap;
    }
    font->SetVirtualCoordinates(virtualCoordinates);
}
