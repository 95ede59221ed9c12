/*
 * Writes into the key's bytes everything the still layer's pixels depend on in the scene. PutScene
 * appends the view box, the three axes, the projection and light flags, the camera vectors, the
 * font extrusion, the light arrays, then the job count and those jobs field by field. Keys compare
 * equal only if every value was written in the same order, so any field added here must be added
 * at the same place for every scene.
 */
#include "view3d/StillLayerKey.h"

namespace {

// The size goes first so that neighbouring sequences cannot run together: {1,2} then {3} gives
// bytes different from {1} then {2,3}.
template <typename TArray>
void PutAll(TStillLayerKey& key, const TArray& values)
{
    key.Put(values.size());
    for (const auto& v : values)
        key.Put(v);
}

void PutAxis(TStillLayerKey& key, const TAxisStyle3D& a)
{
    key.Put(a.Visible);
    key.Put(a.Caption);
    key.Put(a.m_Reserved1);
    key.Put(a.LineWidth);
    key.Put(a.LineColor);
    key.Put(a.Arrow);
    key.Put(a.ArrowColor);
    key.Put(a.ArrowRadius);
    key.Put(a.ArrowLength);
    key.Put(a.Ticks);
    key.Put(a.TickSpacing);
    key.Put(a.Labels);
    key.Put(a.LabelSpacing);
    key.Put(a.m_Reserved2);
    key.Put(a.TickColor);
    key.Put(a.TickSize);
    key.Put(a.m_Reserved3);
    key.Put(a.m_Reserved4);
    key.Put(a.LabelColor);
    key.Put(a.m_Reserved5);
}

void PutJob(TStillLayerKey& key, const TDrawJob3D& job)
{
    key.Put(job.Name);
    key.Put(job.Kind);
    const TDrawJobGeneralStyle& s = job.Style;
    key.Put(s.Color);
    key.Put(s.Color2);
    key.Put(s.Color3);
    key.Put(s.Size);
    key.Put(s.Size2);
    key.Put(s.Size3);
    key.Put(s.Flags);
    key.Put(s.FontName);
    key.Put(s.FontSize);
    key.Put(s.FontStyle);
    key.Put(s.m_Reserved1);
    key.Put(s.m_Reserved2);
    key.Put(s.Anchor.Horizontal);
    key.Put(s.Anchor.Vertical);
    PutAll(key, job.Vector1);
    PutAll(key, job.Vector2);
    key.Put(job.Radius);
}

}  // namespace

void TStillLayerKey::Put(const std::string& text)
{
    // The length prefix keeps "ab" then "c" apart from "a" then "bc".
    Put(text.size());
    m_bytes += text;
}

void TStillLayerKey::PutScene(const TSceneView3D& scene, std::size_t jobs)
{
    const TViewBox3D& box = scene.View;
    for (const TNuR v : {box.XMin, box.XMax, box.YMin, box.YMax, box.ZMin, box.ZMax})
        Put(v);
    PutAxis(*this, scene.XAxis);
    PutAxis(*this, scene.YAxis);
    PutAxis(*this, scene.ZAxis);
    Put(scene.Orto);
    Put(scene.Light);
    PutAll(*this, scene.Eye);
    PutAll(*this, scene.Center);
    PutAll(*this, scene.Up);
    Put(scene.FontExtrusion);
    PutAll(*this, scene.LightPosition);
    PutAll(*this, scene.LightSpecular);
    PutAll(*this, scene.LightDiffuse);
    PutAll(*this, scene.SceneAmbient);
    // jobs must not exceed DrawJobs.size(); the jobs are indexed without a check.
    Put(jobs);
    for (std::size_t i = 0; i < jobs; ++i)
        PutJob(*this, scene.DrawJobs[i]);
}
