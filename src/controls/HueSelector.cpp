/*
 * Builds the hue strip's context menu, with one entry for each primary and secondary hue, 60
 * degrees apart.
 */
#include "controls/HueSelector.h"

#include <QContextMenuEvent>

THueSelector::THueSelector(QWidget* parent) : THSVStrip(parent), m_menu(std::make_unique<QMenu>())
{
    // Red appears twice, at 0 and at 360, one for each end of the strip.
    const std::pair<const char*, double> hues[] = {{"Red", 0},   {"Yellow", 60},   {"Green", 120}, {"Aqua", 180},
                                                   {"Blue", 240}, {"Fuchsia", 300}, {"Red", 360}};
    for (const auto& [name, hue] : hues)
        m_menu->addAction(QString::fromLatin1(name), this, [this, hue = hue] {
            SetHue(hue);
            emit OnChange();
        });
}

void THueSelector::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->exec(event->globalPos());
}
