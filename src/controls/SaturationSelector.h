#pragma once

#include <algorithm>

#include "controls/HSVControls.h"

// A strip from grey (left) to the full colour of Hue (right).
class TSaturationSelector : public THSVStrip {
public:
    using THSVStrip::THSVStrip;

protected:
    THSV ColumnHSV(int i, int w) const override { return {Hue(), static_cast<double>(i) / w, Value()}; }
    double MarkerX(int w) const override { return Saturation() * w; }
    void SetFromX(int x, int w) override { SetSaturation(std::clamp(static_cast<double>(x) / w, 0.0, 1.0)); }
    bool Stale(const THSV& old, const THSV& now) const override { return old.H != now.H || old.V != now.V; }
};
