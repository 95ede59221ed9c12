#include "main/TrajectoryInputs.h"

TTrajectoryRequest TTrajectoryInputs::DefaultWindowRequest()
{
    TTrajectoryRequest request;
    request.InitialPoint = TState{1, 1, 1};
    return request;
}

TNuR TTrajectoryInputs::Parameter(const std::string& name) const
{
    const TResolvedSystem system = ResolveSystem(Request);
    for (const TSystemParameter& p : system.Descriptor.Parameters)
        if (p.Name == name || p.DisplayName == name)
            return p.Value;
    throw ETrajectoryRequestError(TRequestSetting::Parameters, "Unknown parameter \"" + name + "\"");
}

void TTrajectoryInputs::SetParameter(const std::string& name, TNuR value)
{
    for (auto& [known, old] : Request.Parameters)
        if (known == name) {
            old = value;
            return;
        }
    Request.Parameters.emplace_back(name, value);
}

TTrajectoryRequest WindowRequest(const TTrajectoryInputs& inputs, bool coloured, bool fittedSpeedScale)
{
    TTrajectoryRequest request = inputs.Request;
    request.Coloured = coloured;
    request.FittedSpeedScale = fittedSpeedScale;
    return request;
}

TTrajectoryResult ComputeWindowTrajectories(const TTrajectoryInputs& inputs, bool coloured, bool fittedSpeedScale,
                                            const TWorkControl& control)
{
    return ComputeTrajectories(WindowRequest(inputs, coloured, fittedSpeedScale), control);
}
