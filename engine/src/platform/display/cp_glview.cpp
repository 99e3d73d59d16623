#include "cp_glview.h"

#include <GLES/gl.h>
#include <algorithm>

namespace {
CP_GLVIEW* g_view = nullptr;
}

void cp_setGLView(CP_GLVIEW* view)
{
    g_view = view;
}

CP_GLVIEW* cp_getGLView()
{
    return g_view;
}

bool cp_glReadFramebuffer(int width, int height, std::vector<uint8_t>& rgba)
{
    if (width <= 0 || height <= 0)
        return false;
    // Read into the caller's pixels and turn them upright there: a second copy of a large
    // screen costs more than the rows it swaps.
    rgba.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR)
        return false;
    // GL rows run bottom-up.
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + long(size_t(y) * row), rgba.begin() + long(size_t(y + 1) * row),
                         rgba.begin() + long(size_t(height - 1 - y) * row));
    return true;
}
