#pragma once

#include <algorithm>

#include "controls/HSVControls.h"

// A strip from black (left) to the colour at full value (right).
class TValueSelector : public THSVStrip {
public:
    using THSVStrip::THSVStrip;

protected:
    THSV ColumnHSV(int i, int w) const override { return {Hue(), Saturation(), static_cast<double>(i) / w}; }
    double MarkerX(int w) const override { return Value() * w; }
    void SetFromX(int x, int w) override { SetValue(std::clamp(static_cast<double>(x) / w, 0.0, 1.0)); }
    bool Stale(const THSV& old, const THSV& now) const override { return old.H != now.H || old.S != now.S; }
};
