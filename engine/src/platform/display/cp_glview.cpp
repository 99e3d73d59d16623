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
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR)
        return false;
    // GL rows run bottom-up.
    rgba.resize(raw.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy(raw.begin() + long(size_t(height - 1 - y) * row), raw.begin() + long(size_t(height - y) * row),
                  rgba.begin() + long(size_t(y) * row));
    return true;
}
