/*
 * Looks up the OES framebuffer-object and blend-equation entry points by name through EGL and
 * keeps them as function pointers in the object. A load succeeds when the ten framebuffer and
 * renderbuffer functions are all found.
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
    genRenderbuffers = (PFNGLGENRENDERBUFFERSOESPROC)eglGetProcAddress("glGenRenderbuffersOES");
    deleteRenderbuffers = (PFNGLDELETERENDERBUFFERSOESPROC)eglGetProcAddress("glDeleteRenderbuffersOES");
    bindRenderbuffer = (PFNGLBINDRENDERBUFFEROESPROC)eglGetProcAddress("glBindRenderbufferOES");
    renderbufferStorage = (PFNGLRENDERBUFFERSTORAGEOESPROC)eglGetProcAddress("glRenderbufferStorageOES");
    framebufferRenderbuffer =
        (PFNGLFRAMEBUFFERRENDERBUFFEROESPROC)eglGetProcAddress("glFramebufferRenderbufferOES");
    blendEquation = (PFNGLBLENDEQUATIONOESPROC)eglGetProcAddress("glBlendEquationOES");
    // The blend equation is left out of this test, so it can be null after a successful load and
    // needs its own check before a call.
    if (!(genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferTexture2D && checkFramebufferStatus &&
          genRenderbuffers && deleteRenderbuffers && bindRenderbuffer && renderbufferStorage &&
          framebufferRenderbuffer)) {
        // HasFramebuffers looks at this one pointer, so clearing it makes a partial set count as
        // none; the other pointers keep what the lookup gave.
        genFramebuffers = nullptr;
        return false;
    }
    return true;
}
