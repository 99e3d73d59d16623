/*
 * Looks up the OES framebuffer and blend-equation functions through EGL and reports whether the
 * five framebuffer ones were all found.
 */
#include "GlesExtensions.h"

#include <EGL/egl.h>

bool GlesExtensions::Load()
{
    genFramebuffers = (PFNGLGENFRAMEBUFFERSOESPROC)eglGetProcAddress("glGenFramebuffersOES");
    deleteFramebuffers = (PFNGLDELETEFRAMEBUFFERSOESPROC)eglGetProcAddress("glDeleteFramebuffersOES");
    bindFramebuffer = (PFNGLBINDFRAMEBUFFEROESPROC)eglGetProcAddress("glBindFramebufferOES");
    framebufferTexture2D = (PFNGLFRAMEBUFFERTEXTURE2DOESPROC)eglGetProcAddress("glFramebufferTexture2DOES");
    checkFramebufferStatus = (PFNGLCHECKFRAMEBUFFERSTATUSOESPROC)eglGetProcAddress("glCheckFramebufferStatusOES");
    blendEquation = (PFNGLBLENDEQUATIONOESPROC)eglGetProcAddress("glBlendEquationOES");
    // blendEquation is not part of the test, so it can be null even when this returns true.
    if (!(genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferTexture2D && checkFramebufferStatus)) {
        // After a failure genFramebuffers is null even if its own lookup worked.
        genFramebuffers = nullptr;
        return false;
    }
    return true;
}
