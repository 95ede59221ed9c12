#pragma once

#include <algorithm>
#include <memory>

#include <QMenu>

#include "controls/HSVControls.h"

// A strip of all hues at the given saturation and value; the marker shows Hue.
// Its context menu jumps to the primary and secondary hues.
class THueSelector : public THSVStrip {
public:
    explicit THueSelector(QWidget* parent = nullptr);
    QMenu* ContextMenu() const { return m_menu.get(); }

protected:
    THSV ColumnHSV(int i, int w) const override { return {i * 360.0 / w, Saturation(), Value()}; }
    double MarkerX(int w) const override { return Hue() * w / 360; }
    void SetFromX(int x, int w) override { SetHue(std::clamp(x * 360.0 / w, 0.0, 360.0)); }
    bool Stale(const THSV& old, const THSV& now) const override { return old.S != now.S || old.V != now.V; }
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<QMenu> m_menu;
};
