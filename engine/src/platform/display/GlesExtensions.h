// The OpenGL ES 1 extension functions the GL view and the back end use. Mesa's libGLESv1_CM does not export
// them, so they are looked up through EGL once a context exists.
#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>

struct GlesExtensions {
    PFNGLGENFRAMEBUFFERSOESPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC framebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC checkFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC framebufferRenderbuffer = nullptr;
    PFNGLBLENDEQUATIONOESPROC blendEquation = nullptr;

    // True when the framebuffer-object functions are all there; the blend equation is optional.
    bool Load();
    bool HasFramebuffers() const { return genFramebuffers != nullptr; }
};
