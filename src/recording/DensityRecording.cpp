#include "recording/DensityRecording.h"

#include "recording/AnimationStep.h"
#include "view3d/SceneMath.h"

TDensityRecordingCamera::TDensityRecordingCamera(const TSceneView3D& scene, TNuR distance, TNuR polar, TNuR azimuth,
                                                 const TSceneState& content)
    : m_distance(distance), m_polar(polar), m_azimuth(azimuth), m_content(content)
{
    // Only what the density's camera is made of: a copy of the view's jobs
    // and layers would only cost.
    m_scene.View = scene.View;
    m_scene.Orto = scene.Orto;
    m_scene.Eye = scene.Eye;
    m_scene.Center = scene.Center;
    m_scene.Up = scene.Up;
}

const TSceneView3D& TDensityRecordingCamera::Next()
{
    TAnimationState step{m_content, m_direction, m_azimuth};
    AnimationStep(step, 0);
    m_azimuth = step.Azimuth;
    m_scene.Eye = EyeFromAngles(m_distance, m_polar, m_azimuth);
    return m_scene;
}
