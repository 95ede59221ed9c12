#include "view3d/OffscreenPicture.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "common/Exceptions.h"
#include "view3d/PixelReadback.h"

namespace {

[[noreturn]] void TooLarge(int W, int H)
{
    throw EInvalidArgument("A picture of " + std::to_string(W) + " × " + std::to_string(H) +
                           " pixels is larger than OpenGL can render off screen.");
}

}  // namespace

TOffscreenFrame::TOffscreenFrame(int W, int H, int samples) : m_width(W), m_height(H)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (W <= 0 || H <= 0 || W > largest || H > largest)
        TooLarge(W, H);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, W, H);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        Free();
        TooLarge(W, H);
    }
}

TOffscreenFrame::~TOffscreenFrame()
{
    Free();
}

void TOffscreenFrame::Free()
{
    if (m_depth)
        glDeleteRenderbuffers(1, &m_depth);
    if (m_colour)
        glDeleteRenderbuffers(1, &m_colour);
    if (m_framebuffer)
        glDeleteFramebuffers(1, &m_framebuffer);
    m_depth = m_colour = m_framebuffer = 0;
}

TOffscreenFrame::Binding::Binding(const TOffscreenFrame& frame)
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_previous);
    glBindFramebuffer(GL_FRAMEBUFFER, frame.m_framebuffer);
}

TOffscreenFrame::Binding::~Binding()
{
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_previous));
}

void TOffscreenFrame::BlitInto(const TOffscreenFrame& target) const
{
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.m_framebuffer);
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, target.m_width, target.m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
}

TNuPM RenderSceneOffscreen(TScenePainter& painter, const TSceneView3D& scene, TPaintSize size, bool antiAliasing)
{
    TOffscreenFrame frame(size.Width, size.Height, 0);
    if (!antiAliasing) {
        TOffscreenFrame::Binding binding(frame);
        painter.Paint(scene, size);
    } else {
        TOffscreenFrame sampled(size.Width, size.Height, 4);
        {
            TOffscreenFrame::Binding binding(sampled);
            const bool smooth = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
            glDisable(GL_LINE_SMOOTH);
            try {
                painter.Paint(scene, size);
            } catch (...) {
                if (smooth)
                    glEnable(GL_LINE_SMOOTH);
                throw;
            }
            if (smooth)
                glEnable(GL_LINE_SMOOTH);
        }
        sampled.BlitInto(frame);
    }
    TNuPM pixels;
    TOffscreenFrame::Binding binding(frame);
    ReadFrontBuffer(size.Width, size.Height, pixels);
    return pixels;
}
