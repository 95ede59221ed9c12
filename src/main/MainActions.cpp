/*
 * Makes every command of the main window from one table and builds the menu bar from a second
 * table that names those commands by TMainAction. The constructor creates one QAction per spec,
 * gives it to the window, and stores it in the array slot of its Id. BuildMenu then only refers to
 * those stored actions, so it must run after the constructor. Since every action is added to the
 * window itself, its shortcuts work even where no menu lists it; DemoMode is the only command the
 * layout leaves out, so only its shortcut reaches it.
 */
#include "main/MainActions.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <optional>
#include <vector>

namespace {

// One row of the command table: everything the constructor sets on a new QAction, plus the slot it
// fills.
struct TActionSpec {
    // Indexes m_actions. An Id listed twice leaves the earlier action on the window but not in the
    // array.
    TMainAction Id;
    // Read with fromLatin1, so it must stay ASCII; it becomes the action's objectName, the name
    // other code and settings look it up by.
    const char* Name;
    // Read as UTF-8, so non-ASCII text such as the é in "Poincaré" shows correctly.
    const char* Caption;
    // Stored as the action's dynamic "category" property. It is a plain string, not the menu
    // caption: DemoMode's is empty.
    const char* Category;
    // May be empty. With more than one key, the first is the one a menu shows.
    QList<QKeySequence> Shortcuts;
    bool Checkable;
};

// Builds a new vector on each call; the constructor reads it once per window. Every TMainAction
// needs exactly one row here, or the constructor's check fails.
std::vector<TActionSpec> ActionSpecs()
{
    using A = TMainAction;
    using K = QKeySequence;
    // Captions carry their access key after the &.
    // In the order of the action list, which is the order of the window's
    // actions (and so of equal shortcuts).
    return {
        {A::About, "aAbout", "&About", "Help", {}, false},
        {A::AntiAliasing, "aAntiAliasing", "A&nti aliasing", "View", {}, true},
        {A::InitialPoint, "aInitialPoint", "Set &initial point...", "Options", {K(Qt::CTRL | Qt::Key_I)}, false},
        {A::Axes, "aAxes", "Show a&xes", "View", {K(Qt::CTRL | Qt::Key_X)}, true},
        {A::Save, "aSave", "&Save...", "Image", {K(Qt::CTRL | Qt::Key_S)}, false},
        {A::ExportAsBitmap, "aExportAsBitmap", "&Export as bitmap...", "Image", {K(Qt::SHIFT | Qt::CTRL | Qt::Key_S)},
         false},
        {A::Exit, "aExit", "E&xit", "Image", {K(Qt::ALT | Qt::Key_F4)}, false},
        {A::Play, "aPlay", "&Play", "Animate", {K(Qt::CTRL | Qt::Key_P)}, true},
        // The Pause key first, so the menu shows it.
        {A::Pause, "aPause", "P&ause", "Animate", {K(Qt::Key_Pause), K(Qt::SHIFT | Qt::CTRL | Qt::Key_P)}, true},
        {A::Stop, "aStop", "S&top", "Animate", {K(Qt::Key_Escape)}, false},
        // Shift+Ctrl+B is the menu item's own second key for the same command.
        {A::SetSpeed, "aSetSpeed", "Set ball &speed...", "Animate",
         {K(Qt::CTRL | Qt::Key_E), K(Qt::SHIFT | Qt::CTRL | Qt::Key_B)}, false},
        {A::NRD, "aNRD", "Save &Numira set...", "Image", {K(Qt::CTRL | Qt::Key_D)}, false},
        {A::Reverse, "aReverse", "&Reverse", "Animate", {K(Qt::Key_Backspace)}, true},
        {A::Goto, "aGoto", "Go to &frame...", "Animate", {K(Qt::CTRL | Qt::Key_G)}, false},
        {A::Light, "aLight", "&Light", "View", {K(Qt::CTRL | Qt::Key_L)}, true},
        {A::BallSize, "aBallSize", "Set ball si&ze...", "Animate", {K(Qt::CTRL | Qt::Key_Z)}, false},
        {A::Repaint, "aRepaint", "&Repaint", "View", {K(Qt::Key_F9)}, false},
        {A::AutoRotate, "aAutoRotate", "A&utomatic rotation", "Animate", {K(Qt::CTRL | Qt::Key_R)}, true},
        {A::ShowBall, "aShowBall", "Show &ball", "Animate", {K(Qt::CTRL | Qt::Key_B)}, true},
        {A::SetRotSpeed, "aSetRotSpeed", "Set r&otation speed...", "Animate", {K(Qt::SHIFT | Qt::CTRL | Qt::Key_R)},
         false},
        {A::ThickLines, "aThickLines", "&Thick lines", "View", {K(Qt::CTRL | Qt::Key_T)}, true},
        {A::ColouredLines, "aColouredLines", "&Coloured lines", "View", {K(Qt::CTRL | Qt::Key_C)}, true},
        {A::Legend, "aLegend", "Show l&egend", "View", {K(Qt::Key_F1)}, true},
        {A::DensityView, "aDensityView", "&Density view", "View", {}, true},
        {A::DensityLook, "aDensityLook", "Densit&y look...", "View", {}, false},
        {A::BallColour, "aBallColour", "Set ball &colour...", "Animate", {K(Qt::CTRL | Qt::Key_F)}, false},
        {A::Fullscreen, "aFullscreen", "&Fullscreen", "View",
         {K(Qt::Key_F11), K(Qt::ALT | Qt::Key_Return), K(Qt::ALT | Qt::Key_Enter), K(Qt::Key_F4)}, true},
        {A::DemoMode, "aDemoMode", "aDemoMode", "", {K(Qt::SHIFT | Qt::CTRL | Qt::Key_PageUp)}, false},
        {A::GIF, "aGIF", "Record &GIF movie...", "Animate", {K(Qt::CTRL | Qt::Key_A)}, true},
        {A::EndGIF, "aEndGIF", "Stop recording GIF &movie", "Animate", {K(Qt::SHIFT | Qt::CTRL | Qt::Key_A)}, false},
        {A::Parameters, "aParameters", "&System parameters...", "Options", {K(Qt::CTRL | Qt::Key_M)}, false},
        {A::StatusBar, "aStatusBar", "&Status bar", "View", {}, true},
        {A::OpenPointSet, "aOpenPointSet", "&Open point set...", "Image", {K(Qt::CTRL | Qt::Key_O)}, false},
        {A::CopyPicture, "aCopyPicture", "&Copy picture", "Image", {K(Qt::SHIFT | Qt::CTRL | Qt::Key_C)}, false},
        {A::SkipInitial, "aSkipInitial", "S&kip initial region", "Options", {K(Qt::CTRL | Qt::Key_K)}, true},
        {A::LargeLabels, "aLargeLabels", "Large la&bels", "View", {}, true},
        {A::ResetView, "aResetView", "Reset &view", "View", {K(Qt::Key_Home)}, false},
        {A::FitView, "aFitView", "F&it view", "View", {K(Qt::Key_F)}, false},
        {A::KeepInView, "aKeepInView", "&Keep in view", "View", {}, true},
        {A::FittedSpeedScale, "aFittedSpeedScale", "Speed scale fitted to the c&urve", "View", {}, true},
        // '=' is '+' without Shift on many keyboards.
        {A::ZoomIn, "aZoomIn", "&Zoom in", "View", {K(Qt::Key_Plus), K(Qt::Key_Equal)}, false},
        {A::ZoomOut, "aZoomOut", "Zoom &out", "View", {K(Qt::Key_Minus)}, false},
        {A::System, "aSystem", "S&ystem...", "Options", {K(Qt::SHIFT | Qt::CTRL | Qt::Key_M)}, false},
        {A::ParameterPanel, "aParameterPanel", "&Parameter panel", "View", {K(Qt::Key_F2)}, true},
        {A::AddNearby, "aAddNearby", "&Add nearby trajectory", "Options", {K(Qt::SHIFT | Qt::CTRL | Qt::Key_T)}, false},
        {A::RemoveNearby, "aRemoveNearby", "&Remove nearby trajectories", "Options", {}, false},
        {A::SetPerturbation, "aSetPerturbation", "Set &perturbation...", "Options", {}, false},
        {A::SeparationPlot, "aSeparationPlot", "Sep&aration plot", "View", {}, true},
        // F1 is the legend's.
        {A::UserGuide, "aUserGuide", "&User guide", "Help", {K(Qt::SHIFT | Qt::Key_F1)}, false},
        {A::ResetSettings, "aResetSettings", "R&eset settings", "Options", {}, false},
        // Ctrl+Z and Ctrl+S keep their designed commands.
        {A::OpenExploration, "aOpenExploration", "Open exp&loration...", "Image",
         {K(Qt::SHIFT | Qt::CTRL | Qt::Key_O)}, false},
        {A::SaveExploration, "aSaveExploration", "Save explo&ration", "Image", {K(Qt::SHIFT | Qt::CTRL | Qt::Key_E)},
         false},
        {A::SaveExplorationAs, "aSaveExplorationAs", "Save exploration &as...", "Image", {}, false},
        // Ctrl+Z is "Set ball size...": undo takes the other common key.
        {A::Undo, "aUndo", "&Undo", "Options", {K(Qt::ALT | Qt::Key_Backspace)}, false},
        {A::Redo, "aRedo", "Re&do", "Options", {K(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace), K(Qt::CTRL | Qt::Key_Y)},
         false},
        {A::ParameterMap, "aParameterMap", "Parameter &map...", "Options", {}, false},
        {A::OrbitDiagram, "aOrbitDiagram", "&Orbit diagram...", "Options", {}, false},
        {A::PoincareSection, "aPoincareSection", "Poin&caré section...", "Options", {}, false},
        {A::AnalysisPanel, "aAnalysisPanel", "A&nalysis panel", "Options", {}, false},
        {A::FixedPointMarkers, "aFixedPointMarkers", "Fixed-point &markers", "View", {}, true},
        // Every letter of "Particle cloud" and "Particle count" already opens
        // another item of the View menu.
        {A::ParticleCloud, "aParticleCloud", "Flo&wing particles", "View", {}, true},
        {A::ParticleCount, "aParticleCount", "&How many particles...", "View", {}, false},
    };
}

// The main menu: each menu's items, none for a separator.
struct TMenuLayout {
    // Read with fromLatin1. With the & removed, it also gives the menu's object name.
    const char* Caption;
    // std::nullopt stands for a separator rather than a command.
    std::vector<std::optional<TMainAction>> Items;
};
// Built once, on the first call, and kept for the rest of the run; BuildMenu walks it in order, so
// the order here is the left-to-right order of the menu bar.
const std::vector<TMenuLayout>& MainMenuLayout()
{
    using A = TMainAction;
    // A named nullopt, so the lists below read as commands and separators.
    constexpr std::nullopt_t separator = std::nullopt;
    static const std::vector<TMenuLayout> layout = {
        {"&Image", {A::OpenExploration, A::SaveExploration, A::SaveExplorationAs, separator, A::OpenPointSet, separator, A::Save, A::ExportAsBitmap, A::CopyPicture, A::NRD, separator, A::Exit}},
        {"&View",
         {A::Axes, separator, A::Light, A::AntiAliasing, A::LargeLabels, A::ThickLines, separator, A::ColouredLines,
          A::FittedSpeedScale, A::Legend, A::DensityView, A::DensityLook, A::ParticleCloud, A::ParticleCount, separator,
          A::StatusBar, A::ParameterPanel, A::SeparationPlot,
          A::FixedPointMarkers, separator, A::Fullscreen,
          A::Repaint, separator, A::ResetView, A::FitView, A::KeepInView, A::ZoomIn, A::ZoomOut}},
        {"&Options", {A::Undo, A::Redo, separator, A::Parameters, A::InitialPoint, A::SkipInitial, separator, A::System, separator, A::AddNearby,
                      A::RemoveNearby, A::SetPerturbation, separator, A::ParameterMap, A::OrbitDiagram, A::PoincareSection,
                      A::AnalysisPanel, separator, A::ResetSettings}},
        {"&Animate",
         {A::Play, A::Pause, A::Stop, separator, A::ShowBall, A::BallColour, A::SetSpeed, A::Reverse, A::Goto,
          A::BallSize, separator, A::AutoRotate, A::SetRotSpeed, separator, A::GIF, A::EndGIF}},
        {"&Help", {A::UserGuide, A::About}},
    };
    return layout;
}

}  // namespace

// The window becomes each action's parent and so deletes them; m_actions only points at them and
// must not outlive the window.
TMainActions::TMainActions(QWidget& window)
{
    for (const TActionSpec& spec : ActionSpecs()) {
        // The caption keeps its &, which Qt shows as the underlined access key.
        auto* action = new QAction(QString::fromUtf8(spec.Caption), &window);
        action->setObjectName(QString::fromLatin1(spec.Name));
        action->setProperty("category", QString::fromLatin1(spec.Category));
        action->setShortcuts(spec.Shortcuts);
        action->setCheckable(spec.Checkable);
        // Without this, a command that no menu lists, such as DemoMode, would have no working
        // shortcut.
        window.addAction(action);
        // The table's order does not matter for this slot: the Id alone picks it.
        m_actions[static_cast<std::size_t>(spec.Id)] = action;
    }
    // Q_ASSERT is compiled only into debug builds; there it catches an enum value that no row of
    // ActionSpecs covers.
    for (QAction* action : m_actions)
        Q_ASSERT(action != nullptr);
}

// Adds each menu in the layout's order. The same QAction objects are shared, so checking or
// disabling an action also changes its menu item.
void TMainActions::BuildMenu(QMenuBar& menuBar, const std::function<void()>& aboutToShow) const
{
    // Every call adds a new set of menus; calling it twice on one menu bar would show each menu
    // twice.
    for (const TMenuLayout& layout : MainMenuLayout()) {
        const QString caption = QString::fromLatin1(layout.Caption);
        QMenu* menu = menuBar.addMenu(caption);
        // For example "&Options" gives "menuOptions". The copy keeps `caption` itself, with its &,
        // for the menu title.
        menu->setObjectName(QStringLiteral("menu") + QString(caption).remove(u'&'));
        for (const std::optional<TMainAction>& item : layout.Items) {
            // An item holding a value looks up its action through operator[], which dereferences
            // the slot the constructor filled.
            if (item)
                menu->addAction(&(*this)[*item]);
            else
                menu->addSeparator();
        }
        // Qt copies `aboutToShow` into each connection, so the caller's function object need not
        // outlive this call. With the menu as context, each connection ends when its menu is
        // deleted.
        QObject::connect(menu, &QMenu::aboutToShow, menu, aboutToShow);
    }
}
