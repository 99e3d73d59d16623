/*
 * Renders OpenGL ES frames into a renderbuffer with no window surface behind it, and settles for
 * each presented frame whether it counts as drawn and whether its pixels are kept. initializeEAGL
 * has to succeed before createFramebuffer, because it makes the context current and loads the
 * framebuffer entry points into fbo. A framebuffer takes its size from the constructor or the
 * latest resizeBacking. present closes a frame: it records the answer of showsFrame, counts the
 * frame and may read its picture into kept.
 */
#include "HeadlessGlView.h"

#include "platform/display/GlesExtensions.h"
#include "platform/cp_log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace {
GlesExtensions fbo;
} // namespace

HeadlessGlView::~HeadlessGlView()
{
    // display is set only once eglInitialize has succeeded, so a failed start leaves nothing to
    // terminate. The context is released first, since EGL puts off destroying one that is still
    // current.
    if (display) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context)
            eglDestroyContext(display, context);
        eglTerminate(display);
    }
}

bool HeadlessGlView::initializeEAGL()
{
    auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (!getPlatformDisplay) {
        cp_log("ERROR: EGL has no platform displays\n");
        return false;
    }
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) {
        cp_log("ERROR: Unable to open the surfaceless EGL display\n");
        return false;
    }
    display = dpy;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(dpy, configAttributes, &config, 1, &count);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    // When no config matches, count stays 0 and the context is requested without a config.
    EGLContext ctx = eglCreateContext(dpy, count ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (ctx == EGL_NO_CONTEXT || !eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        cp_log("ERROR: Unable to create an OpenGL ES 1.1 context (EGL error 0x%x)\n", eglGetError());
        return false;
    }
    context = ctx;
    return fbo.Load();
}

bool HeadlessGlView::createFramebuffer()
{
    if (!context)
        return false;
    fbo.genFramebuffers(1, &framebuffer);
    fbo.genRenderbuffers(1, &renderbuffer);
    fbo.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
    fbo.bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffer);
    fbo.renderbufferStorage(GL_RENDERBUFFER_OES, GL_RGBA8_OES, width, height);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
    const GLenum status = fbo.checkFramebufferStatus(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
        cp_log("failed to make complete framebuffer object %x", status);
        return false;
    }
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

bool HeadlessGlView::resizeBacking(int w, int h)
{
    // The next framebuffer is made at this size.
    width = w;
    height = h;
    return true;
}

void HeadlessGlView::destroyFramebuffer()
{
    if (!context)
        return;
    // Both names return to 0 below, so a second call deletes nothing.
    if (framebuffer)
        fbo.deleteFramebuffers(1, &framebuffer);
    if (renderbuffer)
        fbo.deleteRenderbuffers(1, &renderbuffer);
    framebuffer = renderbuffer = 0;
}

bool HeadlessGlView::showsFrame() const
{
    if (showing)
        return true;
    // With no test set the answer is false. It is stored until SetShowsFrame clears it, so the
    // call in present repeats an answer already given during the frame.
    if (!drawnAllTheSame)
        drawnAllTheSame = drawTest && drawTest();
    return *drawnAllTheSame;
}

bool HeadlessGlView::present()
{
    if (!context)
        return false;
    glFinish();
    lastDrawn = showsFrame();
    drawnFrames += lastDrawn ? 1 : 0;
    // keptOne is set even if this frame was not drawn, so no later frame takes its place; kept
    // then stays empty and LastPictureDrawn answers false.
    if (!keptOne && keepTest && keepTest()) {
        keptOne = true;
        keptDrawn = lastDrawn;
        if (keptDrawn)
            kept.Read(width, height);
    }
    return true;
}
