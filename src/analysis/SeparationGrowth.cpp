#include "analysis/SeparationGrowth.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<TGrowthFit> FitGrowthPhase(const std::vector<double>& time, const std::vector<double>& log10Distance)
{
    const std::size_t n = std::min(time.size(), log10Distance.size());
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(log10Distance[i]))
            largest = std::max(largest, log10Distance[i]);
    if (!std::isfinite(largest))
        return std::nullopt;
    std::size_t end = 0;
    while (end < n && !(log10Distance[end] >= largest - 1))
        ++end;
    std::size_t lowest = 0;
    for (std::size_t i = 0; i < end; ++i)
        if (std::isfinite(log10Distance[i]) &&
            (!std::isfinite(log10Distance[lowest]) || log10Distance[i] < log10Distance[lowest]))
            lowest = i;
    // The separation often lingers near its start before it grows: the fit
    // begins where it last leaves the decade above its lowest value.
    std::size_t begin = lowest;
    for (std::size_t i = lowest; i < end; ++i)
        if (std::isfinite(log10Distance[i]) && log10Distance[i] <= log10Distance[lowest] + 1)
            begin = i;
    // Least squares over begin … end.
    double count = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (std::size_t i = begin; i <= end && i < n; ++i) {
        if (!std::isfinite(log10Distance[i]))
            continue;
        count += 1;
        st += time[i];
        sy += log10Distance[i];
        stt += time[i] * time[i];
        sty += time[i] * log10Distance[i];
    }
    const double denominator = count * stt - st * st;
    if (count < 10 || !(denominator > 0))
        return std::nullopt;
    TGrowthFit fit;
    fit.Start = time[begin];
    fit.End = time[std::min(end, n - 1)];
    fit.Slope = (count * sty - st * sy) / denominator;
    fit.Intercept = (sy - fit.Slope * st) / count;
    return fit;
}

std::vector<std::size_t> SeparationSampleIndices(std::size_t count, std::size_t most)
{
    std::vector<std::size_t> indices;
    if (count == 0)
        return indices;
    most = std::max<std::size_t>(most, 2);
    if (count <= most) {
        for (std::size_t i = 0; i < count; ++i)
            indices.push_back(i);
        return indices;
    }
    // index_k = exp(k·ln(count)/(most − 1)) − 1, rounded; repeats dropped.
    const double top = std::log(static_cast<double>(count));
    for (std::size_t k = 0; k < most; ++k) {
        const double at = std::expm1(top * static_cast<double>(k) / static_cast<double>(most - 1));
        const std::size_t i = std::min(count - 1, static_cast<std::size_t>(std::llround(at)));
        if (indices.empty() || i > indices.back())
            indices.push_back(i);
    }
    if (indices.back() != count - 1)
        indices.push_back(count - 1);
    return indices;
}

std::pair<double, double> SeparationTimeSpan(const std::vector<TSeparationSeries>& series,
                                             const std::vector<std::optional<TGrowthFit>>& fits)
{
    double first = std::numeric_limits<double>::infinity(), last = -first;
    for (const TSeparationSeries& s : series)
        for (std::size_t i = 0; i < s.Time.size() && i < s.Log10Distance.size(); ++i)
            if (std::isfinite(s.Log10Distance[i])) {
                first = std::min(first, s.Time[i]);
                last = std::max(last, s.Time[i]);
            }
    if (!(last > first))
        return {first, last};
    double grown = -std::numeric_limits<double>::infinity();
    for (const auto& fit : fits)
        if (fit)
            grown = std::max(grown, fit->End);
    if (!std::isfinite(grown))
        return {first, last};
    return {first, std::clamp(2 * grown - first, std::min(grown, last), last)};
}
