// The drawing stand-in's share of start-up, with none of the game: loading a program linked
// against the drawing libraries, making the headless OpenGL ES context on Mesa with its
// framebuffer, and drawing one cleared frame. With a count, that many 1024 x 1024 textures are
// made from whole pixels, as the sprite sheets' pages are, to show what each one costs the
// drawing library. Exit status 0 when everything was made.
#include "HeadlessGlView.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    const int textureCount = argc > 1 ? std::clamp(std::atoi(argv[1]), 0, 64) : 0;
    HeadlessGlView view(1280, 720);
    if (!view.initializeEAGL() || !view.createFramebuffer())
        return 1;
    constexpr int kSide = 1024;
    const std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0xFF80C040u);
    std::vector<GLuint> names(static_cast<size_t>(textureCount));
    glGenTextures(textureCount, names.data());
    for (GLuint name : names) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glClear(GL_COLOR_BUFFER_BIT);
    const bool drawn = glGetError() == GL_NO_ERROR && view.present();
    glDeleteTextures(textureCount, names.data());
    return drawn ? 0 : 1;
}
