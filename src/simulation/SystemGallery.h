#pragma once

// The built-in systems: classic chaotic flows with their classic parameters.
//
//   const TSystemDescriptor* rossler = FindBuiltInSystem("rossler");
//   auto f = MakeBuiltInSystem(*rossler, {0.2L, 0.2L, 5.7L});
//   TState d;  f->Derivative(0, {1, 1, 1}, d);

#include <memory>
#include <string_view>
#include <vector>

#include "simulation/DynamicalSystem.h"

// Lorenz first, in the order a list shows them.
const std::vector<TSystemDescriptor>& BuiltInSystems();
// The system of that command-line name, or null.
const TSystemDescriptor* FindBuiltInSystem(std::string_view name);
// The system's right-hand side with the given parameter values, one per
// descriptor parameter and in its order (asserted).
std::unique_ptr<TDynamicalSystem> MakeBuiltInSystem(const TSystemDescriptor& system, const std::vector<TNuR>& values);
