#pragma once

// The analysis beside the main window: the parameter map, the orbit diagram
// and the Poincaré section in windows of their own, and the analysis panel
// with its fixed points marked in the view. Each is made on first use and
// follows the exploration while it shows; a value chosen in the map or the
// diagram is taken over by the exploration as a command is.

#include <QObject>
#include <optional>

#include "main/ExplorationDocument.h"

class QString;
class TAnalysisPanel;
class TMainSection;
class TOrbitDiagramWindow;
class TParameterMapWindow;
class TMainShell;
struct TExplorationModel;
struct TMainParts;

class TAnalysisWindows : public QObject {
    Q_OBJECT

public:
    TAnalysisWindows(TMainShell& main, TMainParts& parts, TExplorationModel& model);

    // The commands: each window made the first time, shown and brought to
    // the front; the panel's dock shown; the markers on or off.
    void ShowParameterMap();
    void ShowOrbitDiagram();
    void ShowPoincareSection();
    void ShowAnalysisPanel();
    void ToggleFixedPointMarkers();

    // The exploration's new request, taken to each window that shows it; the
    // map only marks it (after a cancelled computation put the values back).
    void ShowRequest();
    void ShowRequestInMap();

    // The exploration's map: the one shown, and an opened one put in the
    // window (made, computed, shown when it was open; none closes it).
    std::optional<TExplorationMap> ExplorationMap() const;
    void ShowExplorationMap(const std::optional<TExplorationMap>& map);

    TParameterMapWindow* MapWindow() const { return m_mapWindow; }
    TOrbitDiagramWindow* OrbitWindow() const { return m_orbitWindow; }
    // Null until the section window is first shown.
    TMainSection* Section() const { return m_section; }

private:
    TAnalysisPanel& AnalysisPanel();
    void MakeMapWindow();
    void ShowFixedPointMarkers();
    // The save dialog of the analysis windows' pictures and tables.
    QString AskDataFileName(const QString& suffix) const;

    TMainShell& m_main;
    TMainParts& m_parts;
    TExplorationModel& m_model;
    TParameterMapWindow* m_mapWindow = nullptr;   // child windows of the main one
    TOrbitDiagramWindow* m_orbitWindow = nullptr;
    TMainSection* m_section = nullptr;
    TAnalysisPanel* m_analysisPanel = nullptr;  // a dock of the window
};
