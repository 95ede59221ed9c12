#include "program/ExplorationOptions.h"

#include <algorithm>
#include <exception>

#include "analysis/ParameterMap.h"

bool IsExplorationFileName(const QString& name)
{
    return name.endsWith(QLatin1String(".vortiq"), Qt::CaseInsensitive);
}

void StartFromExploration(const TExploration& document, TCommandLine& line)
{
    line.Document = document;
    line.Request = document.Trajectory;
    line.Request.Coloured = document.Scene.ColouredLines;
    line.Recording = document.Recording;
    line.Recording.Scene = document.Scene;
    line.AntiAliasing = document.AntiAliasing;
    line.Camera = document.Camera;
}

TExploration ExplorationOfLine(const TCommandLine& line)
{
    TExploration e = line.Document.value_or(TExploration{});
    e.Trajectory = line.Request;
    e.Trajectory.Coloured = false;  // the view's: Scene.ColouredLines
    e.Scene = line.Recording.Scene;
    e.Scene.ColouredLines = line.Request.Coloured;
    e.Scene.FrameIndex = 0;
    e.Recording = line.Recording;
    e.AntiAliasing = line.AntiAliasing;
    e.Camera = line.Camera;
    // The typed texts belong to the values they were typed for.
    for (auto text = e.ParameterTexts.begin(); text != e.ParameterTexts.end();) {
        const auto typed = std::find_if(e.Trajectory.Parameters.begin(), e.Trajectory.Parameters.end(),
                                        [&](const auto& p) { return p.first == text->first; });
        const bool same = line.Document && typed != e.Trajectory.Parameters.end() &&
                          std::find(line.Document->Trajectory.Parameters.begin(),
                                    line.Document->Trajectory.Parameters.end(), *typed) !=
                              line.Document->Trajectory.Parameters.end();
        text = same ? std::next(text) : e.ParameterTexts.erase(text);
    }
    // So does the map: one of parameters the system given with the document
    // lacks, or of ranges its equations cannot take, is left out rather than
    // written into a document that would then be refused.
    if (e.Map) {
        try {
            MakeParameterMap(e.Trajectory, e.Map->Settings);
        } catch (const std::exception&) {
            e.Map.reset();
        }
    }
    return e;
}
