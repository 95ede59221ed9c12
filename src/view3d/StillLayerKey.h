#pragma once

// What the first jobs of a scene draw depends on, as bytes: two scenes whose
// keys are equal draw the same pixels with those jobs (given the same point
// sets, size, options and drawing state, which the painter adds). A view
// keeps the pixels of a curve of millions of points between frames under
// this key and draws only the jobs after it while the key stays.

#include <cstddef>
#include <string>
#include <type_traits>

#include "common/NuTypes.h"
#include "view3d/SceneView.h"

class TStillLayerKey {
public:
    template <typename T>
    void Put(const T& value)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        if constexpr (std::is_same_v<T, long double>)
            m_bytes.append(reinterpret_cast<const char*>(&value), kExtendedBytes);  // the rest is padding
        else
            m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Put(const std::string& text);
    // The view box, axes, projection, light and camera, and the first `jobs` jobs.
    void PutScene(const TSceneView3D& scene, std::size_t jobs);
    const std::string& Bytes() const { return m_bytes; }

private:
    static constexpr std::size_t kExtendedBytes = 10;  // the 80-bit value of a long double on x86-64
    std::string m_bytes;
};
