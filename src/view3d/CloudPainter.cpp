#include "view3d/CloudPainter.h"

#include <GL/gl.h>

#include <vector>

void PaintCloud(const TSceneCloud& cloud)
{
    if (cloud.Count == 0 || cloud.Positions.empty() || !cloud.Colours)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_POINT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Hidden points (alpha 0) cost no blending and leave no trace.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const auto count = static_cast<GLsizei>(cloud.Count);

    // The oldest positions first, so that newer ones are drawn over them; the
    // alpha falls linearly with age, from 1/2 behind the point to 1/(2·ages).
    static thread_local std::vector<std::uint32_t> faded;
    const std::size_t ages = cloud.Positions.size();
    if (ages > 1) {
        faded.resize(cloud.Count);
        glPointSize(1);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, faded.data());
        for (std::size_t age = ages - 1; age >= 1; --age) {
            const std::uint32_t alpha = static_cast<std::uint32_t>(128 * (ages - age) / ages);
            for (std::size_t i = 0; i < cloud.Count; ++i) {
                const std::uint32_t c = cloud.Colours[i];
                faded[i] = (c >> 24) == 0 ? 0 : (c & 0x00FFFFFFU) | (alpha << 24);
            }
            glVertexPointer(3, GL_FLOAT, 0, cloud.Positions[age]);
            glDrawArrays(GL_POINTS, 0, count);
        }
    }
    glPointSize(static_cast<float>(cloud.PointSize));
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, cloud.Colours);
    glVertexPointer(3, GL_FLOAT, 0, cloud.Positions[0]);
    glDrawArrays(GL_POINTS, 0, count);
    glPopClientAttrib();
    glPopAttrib();
}
