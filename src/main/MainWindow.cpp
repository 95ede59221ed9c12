#include "main/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "common/PointSet.h"
#include "common/Vectors.h"
#include "dialogs/LegendWindow.h"
#include "main/DemoLabel.h"
#include "main/GifRecording.h"
#include "main/MainScene.h"
#include "main/MemoryUsage.h"
#include "main/VortiqApplication.h"
#include "simulation/LorenzSystem.h"
#include "view3d/VisualizationControl3D.h"

namespace {

constexpr int kClientWidth = 1008;
constexpr int kClientHeight = 710;
// The demo label sits 8 pixels from the left and 42 from the bottom of the client area.
constexpr int kDemoLeft = 8;
constexpr int kDemoBottomOffset = kClientHeight - 668;
constexpr int kStatusBarHeight = 19;
// Check marks and enabled states are refreshed this often while nothing else happens.
constexpr int kUpdateInterval = 100;

// The main menu: each menu's items by action name, "-" for a separator. Items
// whose action this program does not have yet are left out, as are the
// separators they would leave dangling and menus left empty.
struct TMenuLayout {
    const char* Caption;
    std::vector<const char*> Items;
};
const std::vector<TMenuLayout>& MainMenuLayout()
{
    static const std::vector<TMenuLayout> layout = {
        {"Image", {"aSave", "aExportAsBitmap", "aNRD", "-", "aExit"}},
        {"View",
         {"aAxes", "-", "aLight", "aAntiAliasing", "aThickLines", "-", "aColouredLines", "aLegend", "-", "aStatusBar",
          "-", "aFullscreen", "aRepaint"}},
        {"Options", {"aParameters", "aInitialPoint", "aSkipInitial"}},
        {"Animate",
         {"aPlay", "aPause", "aStop", "-", "aShowBall", "aBallColour", "aSetSpeed", "aReverse", "aGoto", "aBallSize",
          "-", "aAutoRotate", "aSetRotSpeed", "-", "aGIF", "aEndGIF"}},
        {"Help", {"aAbout"}},
    };
    return layout;
}

}  // namespace

TmainFrm::TmainFrm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainFrm"));
    setWindowTitle(QStringLiteral("Vortiq"));
    CreateComponents();
    CreateActions();
    CreateMenu();
    FormCreate();
    // Created after the main window, hidden until "Show legend".
    frmLegend = new TfrmLegend(this);
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

TmainFrm::~TmainFrm() = default;

void TmainFrm::SetMemoryUsageQuery(std::function<std::uint64_t()> query)
{
    m_MemoryUsageQuery = std::move(query);
}

void TmainFrm::CreateComponents()
{
    m_ClientArea = new QWidget(this);
    m_ClientArea->setObjectName(QStringLiteral("ClientArea"));
    QPalette colours = m_ClientArea->palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    m_ClientArea->setPalette(colours);
    m_ClientArea->setAutoFillBackground(true);
    setCentralWidget(m_ClientArea);

    VisualizationControl3D1 = new TVisualizationControl3D(m_ClientArea);
    VisualizationControl3D1->setObjectName(QStringLiteral("VisualizationControl3D1"));
    auto* layout = new QVBoxLayout(m_ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(VisualizationControl3D1);
    VisualizationControl3D1->MouseSensitivity = 0.2L;
    VisualizationControl3D1->SetTabStop(true);
    VisualizationControl3D1->OnPointSetRequest = [this](const std::string& SetName, PNuSet& PointSet) {
        VisualizationControl3D1PointSetRequest(SetName, PointSet);
    };
    VisualizationControl3D1->installEventFilter(this);
    m_ViewMouseDown = connect(VisualizationControl3D1, &TVisualizationControl3D::OnMouseDown, this,
                              &TmainFrm::VisualizationControl3D1MouseDown);
    m_ViewMouseMove = connect(VisualizationControl3D1, &TVisualizationControl3D::OnMouseMove, this,
                              &TmainFrm::VisualizationControl3D1MouseMove);

    stDemo = new TDemoLabel(QStringLiteral("Click here to start the demo mode."), m_ClientArea);
    QPalette blue = stDemo->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 255));
    blue.setColor(QPalette::WindowText, Qt::white);
    stDemo->setPalette(blue);
    stDemo->setAutoFillBackground(true);
    QFont bold = stDemo->font();
    bold.setBold(true);
    bold.setPointSize(8);
    stDemo->setFont(bold);
    stDemo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    stDemo->setAlignment(Qt::AlignCenter);
    stDemo->resize(std::max(183, stDemo->sizeHint().width()), 17);
    stDemo->raise();
    m_ClientArea->installEventFilter(this);
    connect(stDemo, &TDemoLabel::Click, this, &TmainFrm::stDemoClick);
    connect(stDemo, &TDemoLabel::MouseMove, this, &TmainFrm::stDemoMouseMove);
    connect(stDemo, &TDemoLabel::MouseLeave, this, &TmainFrm::stDemoMouseLeave);

    CreateStatusBar();

    auto makeTimer = [this](const char* name, int interval, void (TmainFrm::*tick)()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, this, [this, tick] {
            try {
                (this->*tick)();
            } catch (const std::exception& error) {
                ShowErrorBox(this, ErrorText(error));
            }
        });
        return timer;
    };
    AnimationTimer = makeTimer("AnimationTimer", 30, &TmainFrm::AnimationTimerTimer);
    AnimationTimer->setTimerType(Qt::PreciseTimer);
    InitTimer = makeTimer("InitTimer", 100, &TmainFrm::InitTimerTimer);
    RepaintTimer = makeTimer("RepaintTimer", 500, &TmainFrm::RepaintTimerTimer);
    DemoAdTimer = makeTimer("DemoAdTimer", 5000, &TmainFrm::DemoAdTimerTimer);
    MemTimer = makeTimer("MemTimer", 1000, &TmainFrm::MemTimerTimer);
    MemTimer->start();
    m_UpdateTimer = makeTimer("UpdateTimer", kUpdateInterval, &TmainFrm::UpdateActions);
    m_UpdateTimer->start();
}

void TmainFrm::CreateStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(kStatusBarHeight);
    setStatusBar(StatusBar1);
    const int widths[] = {200, 240, 200, 50};
    for (int panel = 0; panel < 4; ++panel) {
        QWidget* widget = nullptr;
        if (panel == 2) {
            m_ProgressPanel = new QWidget(StatusBar1);
            m_ProgressPanel->installEventFilter(this);
            widget = m_ProgressPanel;
        } else {
            auto* label = new QLabel(StatusBar1);
            label->setTextFormat(Qt::PlainText);
            if (panel == 1)
                label->setAlignment(Qt::AlignCenter);
            m_StatusPanels.push_back(label);
            widget = label;
        }
        widget->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        widget->setFixedWidth(widths[panel]);
        StatusBar1->addWidget(widget);
    }
    m_StatusPanels[0]->setText(QStringLiteral("Memory usage:"));
    StatusBar1->hide();

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->resize(150, 17);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
}

QAction* TmainFrm::AddAction(const char* name, const QString& caption, const QString& category,
                             const QList<QKeySequence>& shortcuts, THandler execute, bool checkable)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("category", category);
    action->setShortcuts(shortcuts);
    action->setCheckable(checkable);
    // On the window itself too, so the shortcut works whether or not a menu shows the action.
    addAction(action);
    ActionList1.push_back(action);
    connect(action, &QAction::triggered, this, [this, execute] { RunAction(execute); });
    return action;
}

void TmainFrm::CreateActions()
{
    using K = QKeySequence;
    const QString help = QStringLiteral("Help"), view = QStringLiteral("View"), image = QStringLiteral("Image"),
                  animate = QStringLiteral("Animate"), options = QStringLiteral("Options");
    AddAction("aAbout", QStringLiteral("About"), help, {}, &TmainFrm::aAboutExecute);
    AddAction("aAntiAliasing", QStringLiteral("Anti aliasing"), view, {}, &TmainFrm::aAntiAliasingExecute, true);
    AddAction("aInitialPoint", QStringLiteral("Set initial point..."), options, {K(Qt::CTRL | Qt::Key_I)},
              &TmainFrm::aInitialPointExecute);
    AddAction("aAxes", QStringLiteral("Show axes"), view, {K(Qt::CTRL | Qt::Key_X)}, &TmainFrm::aAxesExecute, true);
    AddAction("aSave", QStringLiteral("Save..."), image, {K(Qt::CTRL | Qt::Key_S)}, &TmainFrm::aSaveExecute);
    AddAction("aExportAsBitmap", QStringLiteral("Export as bitmap..."), image, {K(Qt::SHIFT | Qt::CTRL | Qt::Key_S)},
              &TmainFrm::aExportAsBitmapExecute);
    AddAction("aExit", QStringLiteral("Exit"), image, {K(Qt::ALT | Qt::Key_F4)}, &TmainFrm::aExitExecute);
    AddAction("aPlay", QStringLiteral("Play"), animate, {K(Qt::CTRL | Qt::Key_P)}, &TmainFrm::aPlayExecute, true);
    // The Pause key first, so the menu shows it.
    AddAction("aPause", QStringLiteral("Pause"), animate, {K(Qt::Key_Pause), K(Qt::SHIFT | Qt::CTRL | Qt::Key_P)},
              &TmainFrm::aPauseExecute, true);
    AddAction("aStop", QStringLiteral("Stop"), animate, {K(Qt::Key_Escape)}, &TmainFrm::aStopExecute);
    // Shift+Ctrl+B is the menu item's own second key for the same command.
    AddAction("aSetSpeed", QStringLiteral("Set ball speed..."), animate,
              {K(Qt::CTRL | Qt::Key_E), K(Qt::SHIFT | Qt::CTRL | Qt::Key_B)}, &TmainFrm::aSetSpeedExecute);
    AddAction("aNRD", QStringLiteral("Save Numira set..."), image, {K(Qt::CTRL | Qt::Key_D)}, &TmainFrm::aNRDExecute);
    AddAction("aReverse", QStringLiteral("Reverse"), animate, {K(Qt::Key_Backspace)}, &TmainFrm::aReverseExecute,
              true);
    AddAction("aGoto", QStringLiteral("Go to frame..."), animate, {K(Qt::CTRL | Qt::Key_G)},
              &TmainFrm::aGotoExecute);
    AddAction("aLight", QStringLiteral("Light"), view, {K(Qt::CTRL | Qt::Key_L)}, &TmainFrm::aLightExecute, true);
    AddAction("aBallSize", QStringLiteral("Set ball size..."), animate, {K(Qt::CTRL | Qt::Key_Z)},
              &TmainFrm::aBallSizeExecute);
    AddAction("aRepaint", QStringLiteral("Repaint"), view, {K(Qt::Key_F9)}, &TmainFrm::aRepaintExecute);
    AddAction("aAutoRotate", QStringLiteral("Automatic rotation"), animate, {K(Qt::CTRL | Qt::Key_R)},
              &TmainFrm::aAutoRotateExecute, true);
    AddAction("aShowBall", QStringLiteral("Show ball"), animate, {K(Qt::CTRL | Qt::Key_B)},
              &TmainFrm::aShowBallExecute, true);
    AddAction("aSetRotSpeed", QStringLiteral("Set rotation speed..."), animate, {K(Qt::SHIFT | Qt::CTRL | Qt::Key_R)},
              &TmainFrm::aSetRotSpeedExecute);
    AddAction("aThickLines", QStringLiteral("Thick lines"), view, {K(Qt::CTRL | Qt::Key_T)},
              &TmainFrm::aThickLinesExecute, true);
    AddAction("aColouredLines", QStringLiteral("Coloured lines"), view, {K(Qt::CTRL | Qt::Key_C)},
              &TmainFrm::aColouredLinesExecute, true);
    AddAction("aLegend", QStringLiteral("Show legend"), view, {K(Qt::Key_F1)}, &TmainFrm::aLegendExecute, true);
    AddAction("aBallColour", QStringLiteral("Set ball colour..."), animate, {K(Qt::CTRL | Qt::Key_F)},
              &TmainFrm::aBallColourExecute);
    AddAction("aFullscreen", QStringLiteral("Fullscreen"), view,
              {K(Qt::Key_F11), K(Qt::ALT | Qt::Key_Return), K(Qt::ALT | Qt::Key_Enter), K(Qt::Key_F4)},
              &TmainFrm::aFullscreenExecute, true);
    AddAction("aDemoMode", QStringLiteral("aDemoMode"), QString(), {K(Qt::SHIFT | Qt::CTRL | Qt::Key_PageUp)},
              &TmainFrm::aDemoModeExecute);
    AddAction("aGIF", QStringLiteral("Record GIF movie..."), animate, {K(Qt::CTRL | Qt::Key_A)},
              &TmainFrm::aGIFExecute, true);
    AddAction("aEndGIF", QStringLiteral("Stop recording GIF movie"), animate, {K(Qt::SHIFT | Qt::CTRL | Qt::Key_A)},
              &TmainFrm::aEndGIFExecute);
    AddAction("aParameters", QStringLiteral("System parameters..."), options, {K(Qt::CTRL | Qt::Key_M)},
              &TmainFrm::aParametersExecute);
    AddAction("aStatusBar", QStringLiteral("Status bar"), view, {}, &TmainFrm::aStatusBarExecute, true);
    AddAction("aSkipInitial", QStringLiteral("Skip initial region"), options, {K(Qt::CTRL | Qt::Key_K)},
              &TmainFrm::aSkipInitialExecute, true);

    // Until the first command runs, every command first hides the demo label.
    m_OnActionListExecute = [this] { ActionList1Execute(); };
}

void TmainFrm::CreateMenu()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    for (const TMenuLayout& layout : MainMenuLayout()) {
        std::vector<QAction*> items;  // nullptr stands for a separator
        for (const char* name : layout.Items) {
            if (std::string_view(name) == "-") {
                if (!items.empty() && items.back() != nullptr)
                    items.push_back(nullptr);
            } else if (QAction* action = Action(name)) {
                items.push_back(action);
            }
        }
        if (!items.empty() && items.back() == nullptr)
            items.pop_back();
        if (items.empty())
            continue;
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(layout.Caption));
        menu->setObjectName(QStringLiteral("menu") + QString::fromLatin1(layout.Caption));
        for (QAction* action : items) {
            if (action)
                menu->addAction(action);
            else
                menu->addSeparator();
        }
        connect(menu, &QMenu::aboutToShow, this, &TmainFrm::UpdateActions);
    }
}

QAction* TmainFrm::Action(const char* name) const
{
    const QString objectName = QString::fromLatin1(name);
    for (QAction* action : ActionList1)
        if (action->objectName() == objectName)
            return action;
    return nullptr;
}

void TmainFrm::RunAction(THandler execute)
{
    try {
        // The list-wide handler runs before the first command only: it is
        // detached before it runs.
        if (const std::function<void()> once = std::exchange(m_OnActionListExecute, nullptr))
            once();
        (this->*execute)();
    } catch (const std::exception& error) {
        ShowErrorBox(this, ErrorText(error));
    }
    UpdateActions();
}

void TmainFrm::FormCreate()
{
    // The status bar hosts the progress bar over its third panel.
    ProgressBar1->setParent(StatusBar1);
    ProgressBar1->hide();
    FSigma = 10;
    FRho = 28;
    FBeta = 8.0L / 3.0L;
    FRecording = false;
    FColouredLines = false;
    FSkipInitial = false;
    FRotSpeed = 10;
    FFirstPlay = true;
    FPlaying = false;
    FDirection = 1;
    FBallSpeed = 10;
    FFrameIndex = 0;
    FInitialPoint = MakeVector3(1, 1, 1);
    InitPointSet(FPointSet);
    m_MemoryUsageQuery = GetMemoryUsage;

    TVisualizationControl3D& view = *VisualizationControl3D1;
    // The window gets its native handle first: a view context made before the
    // window exists draws, but the window never shows what it drew.
    winId();
    view.InitGL();

    for (const TDrawJob3D& job : MainSceneJobs())
        view.AddDrawJob(job, 2);
    view.View = kMainSceneBox;
    LookAtMainScene(view);
    SetCameraAngles(kStartDistance, kStartPolar, kStartAzimuth);
}

void TmainFrm::FormActivate()
{
    InitTimer->start();
}

void TmainFrm::FormResize()
{
    Redraw();
}

bool TmainFrm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

void TmainFrm::closeEvent(QCloseEvent* event)
{
    // Closing the window ends the program at once, also during a recording:
    // its frames are dropped unsaved. (While the end step's save dialog is
    // open, that dialog is modal and the end step finishes first.)
    if (FGIF && !m_GIFEnding) {
        AnimationTimer->stop();
        AnimationTimer->setInterval(30);
        FGIF.reset();
        ReturnToIdleAfterRecording();
    }
    QMainWindow::closeEvent(event);
}

bool TmainFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VisualizationControl3D1 && event->type() == QEvent::Resize) {
        // The view fills the client area: a new window size, or the status
        // bar appearing, reaches it here.
        if (VisualizationControl3D1->IsGLReady())
            FormResize();
    } else if (watched == m_ClientArea && event->type() == QEvent::Resize) {
        stDemo->move(kDemoLeft, m_ClientArea->height() - kDemoBottomOffset);
    } else if (watched == m_ProgressPanel && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        StatusBar1DrawPanel();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TmainFrm::StatusBar1DrawPanel()
{
    ProgressBar1->setGeometry(m_ProgressPanel->geometry());
    ProgressBar1->raise();
}

void TmainFrm::ComputeTrajectory()
{
    ComputeLorenzTrajectory(FInitialPoint, &FPointSet, FColouredLines, FSigma, FRho, FBeta, FSkipInitial);
    VisualizationControl3D1->PointSetChanged();
}

void TmainFrm::Redraw()
{
    VisualizationControl3D1->DrawScene();
    VisualizationControl3D1->SwapFrame();
}

void TmainFrm::SetCameraAngles(TNuR Distance, TNuR Polar, TNuR Azimuth)
{
    TVisualizationControl3D& view = *VisualizationControl3D1;
    view.Distance = Distance;
    view.Polar = Polar;
    view.Azimuth = Azimuth;
    view.UpdateEye();
    Redraw();
}

void TmainFrm::InitTimerTimer()
{
    ComputeTrajectory();
    InitTimer->stop();
    Redraw();
}

void TmainFrm::VisualizationControl3D1PointSetRequest(const std::string&, PNuSet& PointSet)
{
    PointSet = &FPointSet;
}

TDrawJob3D& TmainFrm::AxesJob() const { return VisualizationControl3D1->DrawJobs[kAxesJob]; }
TDrawJob3D& TmainFrm::CurveJob() const { return VisualizationControl3D1->DrawJobs[kCurveJob]; }
TDrawJob3D& TmainFrm::BallJob() const { return VisualizationControl3D1->DrawJobs[kBallJob]; }

void TmainFrm::UpdateActions()
{
    const bool running = AnimationTimer->isActive();
    Action("aPlay")->setChecked(running);
    Action("aPause")->setEnabled(FPlaying);
    Action("aPause")->setChecked(FPlaying && !running);
    Action("aStop")->setEnabled(FPlaying);
    Action("aReverse")->setChecked(FDirection == -1);
    Action("aShowBall")->setChecked(BallJob().Kind == di3Sphere);
    Action("aAxes")->setChecked(AxesJob().Kind == di3Axes);
    Action("aLight")->setChecked(VisualizationControl3D1->Light);
    Action("aAntiAliasing")->setChecked(VisualizationControl3D1->GetAntiAliasing());
    Action("aThickLines")->setChecked(CurveJob().Style.Size == 2);
    Action("aColouredLines")->setChecked(FColouredLines);
    Action("aSkipInitial")->setChecked(FSkipInitial);
    Action("aLegend")->setChecked(frmLegend && frmLegend->isVisible());
    Action("aStatusBar")->setChecked(StatusBar1->isVisibleTo(this));
    Action("aFullscreen")->setChecked(isFullScreen());
    Action("aGIF")->setChecked(FRecording);
    Action("aGIF")->setEnabled(!FRecording);
    Action("aEndGIF")->setEnabled(FRecording);
}
