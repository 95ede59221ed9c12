/*
 * Computes a grid of cells over two parameters of the exploration's system, each cell holding a
 * measure (largest Lyapunov exponent or period), on a worker thread, and draws the cells as they
 * arrive. Compute reads the fields into settings, builds the map and starts TJob::Run on a
 * std::thread. The worker fills its own copy of the map: first a coarse lattice of cells, then the
 * rows in passes of halving spacing. Each finished unit's values go into TJob::Finished under
 * Lock, and a 50 ms timer's TakeFinishedCells copies them into m_map on the window's thread, then
 * joins the worker and reports once Ended is set. The canvas draws m_map with cells not yet done
 * borrowed from neighbours; a hover shows a read-out, a click emits CellChosen, and a drag calls
 * ZoomTo, which rewrites the range fields and calls Compute again.
 */
#include "dialogs/ParameterMapWindow.h"

// Sections:
//   the worker and its hand-over of finished cells
//   the canvas: cells, axes, cross, hover, click and drag
//   the window: fields, compute, cancel, exports

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "analysis/AnalysisSystem.h"
#include "controls/ParameterText.h"
#include "dialogs/MapPicture.h"
#include "dialogs/PlotPicture.h"
#include "dialogs/PlotWindowParts.h"

namespace {

// The cell counts the spin boxes start with: 100 × 80 gives 8000 cells.
constexpr int kDefaultAcross = 100, kDefaultUp = 80;
// The spacing of the cells computed first, across and up.
constexpr int kCoarse = 8;
// The size in pixels of the picture ExportPicture encodes, whatever the canvas size.
constexpr int kPictureWidth = 800, kPictureHeight = 600;
// The colour MapCells gives a cell whose Done flag is not set; ShownCells then paints over it
// where a nearby cell is done.
constexpr QRgb kNotDone = qRgb(225, 225, 225);

// Every eighth row first, then the rows halfway between, and so on: each
// pass halves the spacing, so the picture is whole early and sharpens.
std::vector<std::vector<int>> RowPasses(int height)
{
    // Pass 0 takes rows divisible by 8, pass 1 the other multiples of 4, pass 2 the other even
    // rows and pass 3 the odd rows, so each row lands in exactly one pass. For height 10 the
    // passes are {0, 8}, {4}, {2, 6} and {1, 3, 5, 7, 9}.
    std::vector<std::vector<int>> passes(4);
    for (int j = 0; j < height; ++j)
        passes[j % kCoarse == 0 ? 0 : j % 4 == 0 ? 1 : j % 2 == 0 ? 2 : 3].push_back(j);
    return passes;
}

// Row-major index: cell (3, 2) of a map 100 wide is 2·100 + 3 = 203. The casts come before the
// multiply, so the product is formed in size_t rather than int.
std::size_t CellIndex(const TParameterMap& map, int i, int j)
{
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(map.Width()) + static_cast<std::size_t>(i);
}

}  // namespace

// The worker -----------------------------------------------------------------

// The worker computes into a map of its own and, under Lock, hands the
// values of every finished unit to the window's thread, which alone touches
// the map shown.
struct TParameterMapWindow::TJob {
    // The worker's own copy of the map; the window's thread never reads it and gets its values
    // only through Finished.
    TParameterMap Map;
    // Set by the window (Cancel, the destructor) and by a failing coarse cell. It is polled
    // between cells and passes and handed to ComputeMapCell and ComputeParameterMap.
    std::atomic<bool> Cancel{false};
    std::mutex Lock;
    // Filled by the progress callback and swapped out whole by TakeFinishedCells. An entry holds
    // count consecutive cells × ValuesPerCell values, starting at cell index first.
    std::vector<std::pair<std::int64_t, std::vector<double>>> Finished;  // first cell, its unit's values
    // Set last by Run, after every push to Finished, so a drain that sees it has every value the
    // worker produced.
    bool Ended = false;
    // Holds the exception that ended Run, if any, for TakeFinishedCells to show as a message.
    std::exception_ptr Error;
    // Must be joined before the TJob is destroyed, because it runs with a raw pointer to this
    // TJob.
    std::thread Worker;

    // Every eighth cell of every eighth row first, so the whole map shows
    // within 1/64 of its time. Cells start from the initial point each, so
    // a cell done here has the bits ComputeParameterMap gives it, which then
    // skips it.
    void ComputeCoarseCells(const TMapProgress& progress)
    {
        // The lattice of cells whose i and j are both multiples of 8. A 100 × 80 map gives 13 × 10
        // = 130 cells.
        std::vector<std::pair<int, int>> cells;
        for (int j = 0; j < Map.Height(); j += kCoarse)
            for (int i = 0; i < Map.Width(); i += kCoarse)
                cells.emplace_back(i, j);
        // The system is resolved once here; each cell then starts from a copy of its initial
        // point.
        const TState initial = MakeAnalysisSystem(Map.Request).Resolved.InitialPoint;
        const int perCell = Map.ValuesPerCell();
        const std::int64_t count = static_cast<std::int64_t>(cells.size());
        // Exceptions must not leave an OpenMP region, so the first one is kept here and rethrown
        // after the loop.
        std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic, 1)
        // With schedule(dynamic, 1), OpenMP hands out one cell at a time to whichever thread is
        // free.
        for (std::int64_t k = 0; k < count; ++k) {
            // An OpenMP for loop cannot break, so after a cancel the remaining iterations are
            // skipped one by one.
            if (Cancel.load(std::memory_order_relaxed))
                continue;
            const auto [i, j] = cells[static_cast<std::size_t>(k)];
            try {
                TState state = initial;
                std::vector<double> values(static_cast<std::size_t>(perCell));
                // When ComputeMapCell returns false, the cell is neither stored nor reported, so
                // its Done flag stays clear.
                if (!ComputeMapCell(Map, i, j, state, values.data(), &Cancel))
                    continue;
                // The same row-major index as CellIndex, held in int64 so that multiplying it by
                // perCell stays in range.
                const std::int64_t cell = static_cast<std::int64_t>(j) * Map.Width() + i;
#pragma omp critical(vortiq_map_window)
                {
                    // The store and the progress report share one named critical section. The
                    // callback reads Map.Values, which other threads write here. Passing count 1
                    // sends only this cell's values to the window.
                    std::copy(values.begin(), values.end(), Map.Values.begin() + static_cast<std::ptrdiff_t>(cell * perCell));
                    Map.Done[static_cast<std::size_t>(cell)] = 1;
                    progress(0, Map.Cells(), cell, 1);
                }
            } catch (...) {
#pragma omp critical(vortiq_map_window)
                // Only the first exception is kept. Setting Cancel makes the remaining iterations
                // skip, so the loop ends quickly.
                if (!failure)
                    failure = std::current_exception();
                Cancel = true;
            }
        }
        // The exception is rethrown on the worker thread, where Run's catch turns it into Error.
        if (failure)
            std::rethrow_exception(failure);
    }

    // The body of the worker thread. Whatever happens, it ends with Ended set under Lock.
    void Run()
    {
        try {
            // Copies count cells' values out of Map.Values, starting at cell first, and queues
            // them. The first two arguments go unused. The copy is made before locking, so the
            // lock is held only for the push.
            const TMapProgress progress = [this](std::int64_t, std::int64_t, std::int64_t first, int count) {
                const int perCell = Map.ValuesPerCell();
                const auto begin = Map.Values.begin() + static_cast<std::ptrdiff_t>(first * perCell);
                std::vector<double> values(begin, begin + static_cast<std::ptrdiff_t>(count) * perCell);
                const std::lock_guard lock(Lock);
                Finished.emplace_back(first, std::move(values));
            };
            // The coarse pass runs only when cells start from the initial point. With
            // ContinueFromNeighbour set, a coarse cell computed alone would not match what the row
            // passes give it.
            if (!Map.Settings.ContinueFromNeighbour)
                ComputeCoarseCells(progress);
            // The passes run in order, and Cancel is checked between them. A map shorter than 8
            // rows has some empty passes, for example height 1 leaves passes 1 to 3 empty, and
            // those are skipped.
            for (const std::vector<int>& rows : RowPasses(Map.Height())) {
                if (Cancel.load())
                    break;
                if (!rows.empty())
                    ComputeParameterMap(Map, rows, &Cancel, progress);
            }
        } catch (...) {
            // Ended is still set below, so the window stops polling and shows the error.
            const std::lock_guard lock(Lock);
            Error = std::current_exception();
        }
        const std::lock_guard lock(Lock);
        Ended = true;
    }
};

// The canvas -------------------------------------------------------------------

class TParameterMapWindow::TCanvas : public QWidget {
public:
    // Mouse tracking delivers moves without a button held, so the read-out follows the pointer.
    explicit TCanvas(TParameterMapWindow& owner) : QWidget(&owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("MapCanvas"));
        setMouseTracking(true);
        setMinimumSize(kMinPlotWidth + 80, kMinPlotHeight + 80);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::CrossCursor);
    }

    // The rectangle the cells fill. The coordinate conversions below, CellAt and ZoomTo all go
    // through it, so they agree with the drawing.
    QRect Plot() const { return PlotArea(size(), true); }

    // Canvas x of a fractional cell index across (cell i spans i to i + 1).
    double XOf(double cell) const
    {
        const QRect plot = Plot();
        return plot.left() + cell * plot.width() / m_owner.m_map.Width();
    }
    double YOf(double cell) const
    {
        // Cells count upward from the plot's bottom edge, because canvas y grows downward.
        const QRect plot = Plot();
        return plot.top() + plot.height() - cell * plot.height() / m_owner.m_map.Height();
    }
    double CellX(double x) const
    {
        const QRect plot = Plot();
        // The inverse of XOf. Using the numbers there, x = 110 gives (110 − 60)·100/500 = 10.
        return (x - plot.left()) * m_owner.m_map.Width() / plot.width();
    }
    double CellY(double y) const
    {
        const QRect plot = Plot();
        // The inverse of YOf, so the bottom edge is cell 0.
        return (plot.top() + plot.height() - y) * m_owner.m_map.Height() / plot.height();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const TParameterMap& map = m_owner.m_map;
        // A map of zero cells means nothing has been computed yet, so only a prompt is drawn.
        if (map.Cells() == 0) {
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Choose the parameters and press Compute."));
            return;
        }
        const QRect plot = Plot();
        const TMapColouring colouring(map);
        // The image has one pixel per cell and is scaled to the plot rectangle.
        painter.drawImage(plot, ShownCells(map, colouring));
        const TParameterMapSettings& s = map.Settings;
        DrawPlotAxes(painter, plot,
                     {s.Across.Parameter, static_cast<double>(s.Across.From), static_cast<double>(s.Across.To)},
                     {s.Up.Parameter, static_cast<double>(s.Up.From), static_cast<double>(s.Up.To)});
        // A period map gets viridis, with ticks at 0 and the powers of two up to 64; the tick
        // equal to kMaxPeriod is marked "+". An exponent map gets coolwarm, labelled from the
        // colouring's Low to High.
        const TColorMap& colours = *FindColorMap(colouring.Period() ? "viridis" : "coolwarm");
        if (colouring.Period()) {
            std::vector<std::pair<double, std::string>> ticks;
            for (const int p : {0, 1, 2, 4, 8, 16, 32, 64})
                ticks.emplace_back(colouring.Position(p), std::to_string(p) + (p == kMaxPeriod ? "+" : ""));
            DrawColourBar(painter, ColourBarArea(size()), colours, ticks, "period");
        } else {
            DrawColourBar(painter, ColourBarArea(size()), colours, colouring.Low(), colouring.High(), "lyapunov");
        }
        // The cross and then the drag rectangle are drawn over the cells, so both stay visible.
        DrawCross(painter, plot);
        m_gesture.DrawDragRect(painter);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint point = event->position().toPoint();
        const std::optional<std::pair<int, int>> cell = m_owner.CellAt(point);
        m_owner.m_readOut->setText(cell ? m_owner.CellText(cell->first, cell->second) : QString());
        // Repaints only when the gesture reports that its rectangle changed.
        if (m_gesture.Move(point))
            update();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Without a map there is nothing to click or zoom, so the gesture never starts.
        if (event->button() != Qt::LeftButton || m_owner.m_map.Cells() == 0)
            return;
        m_gesture.Press(event->position().toPoint());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const QPoint point = event->position().toPoint();
        // The release is either a click at a point or a dragged rectangle. The repaint clears the
        // drag rectangle in either case.
        const TPlotRelease release = m_gesture.Release(point);
        update();
        if (release.Click) {
            if (const std::optional<std::pair<int, int>> cell = m_owner.CellAt(*release.Click))
                m_owner.ChooseCell(cell->first, cell->second);
        } else if (release.Drag) {
            // A drag zooms; ZoomTo recomputes the map when the rectangle is large enough.
            m_owner.ZoomTo(release.Drag->topLeft(), release.Drag->bottomRight());
        }
    }

    // Clears the read-out so it does not keep describing a cell the pointer has left.
    void leaveEvent(QEvent*) override { m_owner.m_readOut->clear(); }

private:
    // The cells done, and each cell not yet done shown as the nearest row
    // done in its column, or as the coarse column left of it (so the coarse
    // passes fill the picture); light grey where neither has a cell done.
    static QImage ShownCells(const TParameterMap& map, const TMapColouring& colouring)
    {
        // Map row j is image row h − 1 − j, because image rows run top-down while j counts upward.
        QImage cells = MapCells(map, colouring, kNotDone);
        const int w = map.Width(), h = map.Height();
        // For each row j of a column, below holds the nearest done row at or under j and above the
        // nearest done row at or over j; each is −1 when there is none.
        std::vector<int> below(static_cast<std::size_t>(h)), above(static_cast<std::size_t>(h));
        std::vector<char> filled(static_cast<std::size_t>(w), 0);
        for (int i = 0; i < w; ++i) {
            int last = -1;
            for (int j = 0; j < h; ++j) {
                if (map.Done[CellIndex(map, i, j)])
                    last = j;
                below[static_cast<std::size_t>(j)] = last;
            }
            last = -1;
            for (int j = h - 1; j >= 0; --j) {
                if (map.Done[CellIndex(map, i, j)])
                    last = j;
                above[static_cast<std::size_t>(j)] = last;
            }
            for (int j = 0; j < h; ++j) {
                const int b = below[static_cast<std::size_t>(j)], a = above[static_cast<std::size_t>(j)];
                // Done cells keep their own colour. A column with no done cell is left for the
                // column pass below.
                if (b == j || (a < 0 && b < 0))
                    continue;
                // Copies the nearer done row, and a tie goes to the row below. With rows 0 and 8
                // done, j = 4 copies row 0 and j = 5 copies row 8.
                const int from = b < 0 ? a : a < 0 ? b : (j - b <= a - j ? b : a);
                cells.setPixel(i, h - 1 - j, cells.pixel(i, h - 1 - from));
            }
            // above[0] is the lowest done row of the column, so it is at least 0 exactly when the
            // column has any cell done.
            if (above[0] >= 0)
                filled[static_cast<std::size_t>(i)] = 1;
        }
        // A column with no cell done yet shows the coarse column to its left.
        for (int i = 0; i < w; ++i) {
            // from is i rounded down to a multiple of 8, for example 13 becomes 8. The copy
            // happens only when that column has something done and column i has nothing.
            const int from = i - i % kCoarse;
            if (filled[static_cast<std::size_t>(i)] || !filled[static_cast<std::size_t>(from)])
                continue;
            for (int y = 0; y < h; ++y)
                cells.setPixel(i, y, cells.pixel(from, y));
        }
        return cells;
    }

    // The exploration's values of the two parameters, where they fall inside the map.
    void DrawCross(QPainter& painter, const QRect& plot) const
    {
        const TParameterMap& map = m_owner.m_map;
        // If the exploration lacks either axis parameter, no cross is drawn.
        const std::optional<TNuR> a = m_owner.CurrentValue(map.Settings.Across.Parameter);
        const std::optional<TNuR> u = m_owner.CurrentValue(map.Settings.Up.Parameter);
        if (!a || !u)
            return;
        const auto cellOf = [](const TMapAxis& axis, TNuR v) {
            // Maps a value to a fractional cell, with From at the middle of cell 0 and To at the
            // middle of the last cell. With From 0, To 10 and Count 11, v = 5 gives 0.5 + 0.5·10 =
            // 5.5, the middle of cell 5.
            return 0.5 + static_cast<double>((v - axis.From) / (axis.To - axis.From)) * (axis.Count - 1);
        };
        const double x = XOf(cellOf(map.Settings.Across, *a)), y = YOf(cellOf(map.Settings.Up, *u));
        // One pixel of slack keeps a cross that lies on the plot's edge.
        if (!plot.adjusted(-1, -1, 1, 1).contains(QPoint(static_cast<int>(x), static_cast<int>(y))))
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        // A wide white stroke under a narrow black one keeps the cross visible on both dark and
        // light cells.
        for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 4}, std::pair{QColor(Qt::black), 2}}) {
            painter.setPen(QPen(colour, width));
            painter.drawLine(QPointF(x - 9, y), QPointF(x + 9, y));
            painter.drawLine(QPointF(x, y - 9), QPointF(x, y + 9));
        }
    }

    TParameterMapWindow& m_owner;
    TPlotGesture m_gesture;
};

// The window --------------------------------------------------------------------

TParameterMapWindow::TParameterMapWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ParameterMapWindow"));
    setWindowTitle(QStringLiteral("Parameter map"));

    m_acrossName = new QComboBox(this);
    m_upName = new QComboBox(this);
    m_acrossFrom = new QLineEdit(this);
    m_acrossTo = new QLineEdit(this);
    m_upFrom = new QLineEdit(this);
    m_upTo = new QLineEdit(this);
    m_acrossCount = new QSpinBox(this);
    m_upCount = new QSpinBox(this);
    // The lower limit of 2 keeps Count − 1, which the value conversions divide by, at 1 or more.
    for (QSpinBox* count : {m_acrossCount, m_upCount})
        count->setRange(2, kMaxMapSide);
    m_acrossCount->setValue(kDefaultAcross);
    m_upCount->setValue(kDefaultUp);
    m_measure = new QComboBox(this);
    // The item data is the measure's enum as an int; ShowSettings finds items by it and
    // ReadSettings casts it back.
    m_measure->addItem(QStringLiteral("Largest Lyapunov exponent"), static_cast<int>(TMapMeasure::Lyapunov));
    m_measure->addItem(QStringLiteral("Period (distinct maxima)"), static_cast<int>(TMapMeasure::Period));
    // The default transient and record time, 20 and 100.
    m_transient = new QLineEdit(ParameterToText(20), this);
    m_recordTime = new QLineEdit(ParameterToText(100), this);

    auto* axes = new QGridLayout;
    axes->addWidget(new QLabel(QStringLiteral("Parameter"), this), 0, 1);
    axes->addWidget(new QLabel(QStringLiteral("From"), this), 0, 2);
    axes->addWidget(new QLabel(QStringLiteral("To"), this), 0, 3);
    axes->addWidget(new QLabel(QStringLiteral("Cells"), this), 0, 4);
    const auto addAxis = [&](int row, const QString& name, QComboBox* parameter, QLineEdit* from, QLineEdit* to,
                             QSpinBox* count) {
        axes->addWidget(new QLabel(name, this), row, 0);
        axes->addWidget(parameter, row, 1);
        axes->addWidget(from, row, 2);
        axes->addWidget(to, row, 3);
        axes->addWidget(count, row, 4);
    };
    addAxis(1, QStringLiteral("Across:"), m_acrossName, m_acrossFrom, m_acrossTo, m_acrossCount);
    addAxis(2, QStringLiteral("Up:"), m_upName, m_upFrom, m_upTo, m_upCount);

    auto* measure = new QFormLayout;
    measure->addRow(QStringLiteral("&Measure:"), m_measure);
    measure->addRow(QStringLiteral("&Transient:"), m_transient);
    measure->addRow(QStringLiteral("&Record time:"), m_recordTime);

    m_computeButton = new QPushButton(QStringLiteral("&Compute"), this);
    m_cancelButton = new QPushButton(QStringLiteral("C&ancel"), this);
    m_pictureButton = new QPushButton(QStringLiteral("Export &PNG..."), this);
    m_csvButton = new QPushButton(QStringLiteral("Export C&SV..."), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_computeButton, m_cancelButton, m_pictureButton, m_csvButton})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    // The axis grid gets 3 parts of the width and the measure form 2; the buttons take what they
    // need.
    top->addLayout(axes, 3);
    top->addLayout(measure, 2);
    top->addLayout(buttons);

    m_canvas = new TCanvas(*this);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(true);
    m_readOut = new QLabel(this);
    m_readOut->setObjectName(QStringLiteral("MapReadOut"));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("MapMessage"));
    m_message->setWordWrap(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_readOut, 1);
    bottom->addWidget(m_progress);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_canvas, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_message);

    // Polls every 50 ms for finished cells. Compute starts the timer, and TakeFinishedCells stops
    // it once the job has ended.
    m_poll = new QTimer(this);
    m_poll->setInterval(50);
    connect(m_poll, &QTimer::timeout, this, &TParameterMapWindow::TakeFinishedCells);
    connect(m_computeButton, &QPushButton::clicked, this, [this] { Compute(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &TParameterMapWindow::Cancel);
    connect(m_pictureButton, &QPushButton::clicked, this, [this] { AskAndExport(true); });
    connect(m_csvButton, &QPushButton::clicked, this, [this] { AskAndExport(false); });
    // Choosing a parameter puts its start range in the fields.
    for (auto [box, from, to] : {std::tuple{m_acrossName, m_acrossFrom, m_acrossTo}, std::tuple{m_upName, m_upFrom, m_upTo}})
        connect(box, &QComboBox::activated, this, [this, box = box, from = from, to = to] {
            // The item data is the parameter name, looked up among the exploration's values.
            // QComboBox::activated fires only on a user's choice, so the setCurrentIndex calls in
            // ShowSettings and ZoomTo leave the range fields alone.
            const std::optional<TNuR> value = CurrentValue(box->currentData().toString().toStdString());
            if (!value)
                return;
            const auto [low, high] = DefaultParameterRange(*value);
            from->setText(ParameterToText(low));
            to->setText(ParameterToText(high));
        });
    resize(780, 680);
    // Sets the buttons for the starting state: no request and no map yet.
    UpdateControls();
}

TParameterMapWindow::~TParameterMapWindow()
{
    // Destroying a joinable std::thread terminates the program, and the worker holds a pointer
    // into m_job, so the thread is stopped and joined first.
    if (m_job) {
        m_job->Cancel = true;
        m_job->Worker.join();
    }
}

void TParameterMapWindow::closeEvent(QCloseEvent* event)
{
    // Closing stops the computation; the cells finished so far stay in m_map.
    Cancel();
    QWidget::closeEvent(event);
}

QWidget& TParameterMapWindow::Canvas() const
{
    return *m_canvas;
}

std::optional<TNuR> TParameterMapWindow::CurrentValue(const std::string& name) const
{
    // A linear search; nullopt when the current system has no parameter of that name.
    for (const auto& [n, v] : m_current)
        if (n == name)
            return v;
    return std::nullopt;
}

void TParameterMapWindow::SetRequest(const TTrajectoryRequest& request)
{
    const TResolvedSystem system = ResolveSystem(request);
    std::vector<std::pair<std::string, TNuR>> current;
    std::vector<std::string> names;
    for (const TSystemParameter& p : system.Descriptor.Parameters) {
        current.emplace_back(p.Name, p.Value);
        names.push_back(p.Name);
    }
    // Replacing the request leaves a running job alone, since the job computes the map it was
    // given.
    m_request = request;
    m_current = std::move(current);
    // The choices and ranges are rebuilt only on the first request or when the list of parameter
    // names changes. A request that only changes values keeps what the user typed and just moves
    // the cross. m_coordinate is reset to −1.
    if (names != m_parameterNames || !m_haveRequest) {
        m_parameterNames = names;
        m_haveRequest = true;
        m_coordinate = -1;
        FillParameters(system.Descriptor.Parameters);
    }
    // The cross follows the exploration's new values.
    m_canvas->update();
    UpdateControls();
}

void TParameterMapWindow::FillParameters(const std::vector<TSystemParameter>& parameters)
{
    for (QComboBox* box : {m_acrossName, m_upName})
        FillParameterChoice(*box, parameters);
    // The first two parameters (Lorenz: σ across, ρ up); a system of one parameter has no map.
    if (parameters.size() >= 2) {
        const std::size_t up = 1;
        m_acrossName->setCurrentIndex(0);
        m_upName->setCurrentIndex(static_cast<int>(up));
        for (auto [index, from, to] : {std::tuple{std::size_t{0}, m_acrossFrom, m_acrossTo}, std::tuple{up, m_upFrom, m_upTo}}) {
            const auto [low, high] = DefaultParameterRange(parameters[index].Value);
            from->setText(ParameterToText(low));
            to->setText(ParameterToText(high));
        }
        ShowMessage({}, false);
    } else {
        // Gives, for example, "This system has 1 parameter; a map needs two." or "… 0 parameters
        // …".
        ShowMessage(QStringLiteral("This system has %1 parameter%2; a map needs two.")
                        .arg(parameters.size())
                        .arg(parameters.size() == 1 ? "" : "s"),
                    true);
    }
}

// Puts a settings object in the fields. If a parameter or the measure is not offered, a message is
// shown and the fields are left untouched.
bool TParameterMapWindow::ShowSettings(const TParameterMapSettings& settings)
{
    const int across = m_acrossName->findData(QString::fromStdString(settings.Across.Parameter));
    const int up = m_upName->findData(QString::fromStdString(settings.Up.Parameter));
    const int measure = m_measure->findData(static_cast<int>(settings.Measure));
    if (across < 0 || up < 0) {
        ShowMessage(QStringLiteral("The system shown has no parameter %1.")
                        .arg(QString::fromStdString(across < 0 ? settings.Across.Parameter : settings.Up.Parameter)),
                    true);
        return false;
    }
    if (measure < 0) {
        ShowMessage(QStringLiteral("The window does not offer the measure %1.")
                        .arg(QString::fromLatin1(MapMeasureName(settings.Measure))),
                    true);
        return false;
    }
    m_acrossName->setCurrentIndex(across);
    m_upName->setCurrentIndex(up);
    m_acrossCount->setValue(settings.Across.Count);
    m_upCount->setValue(settings.Up.Count);
    m_measure->setCurrentIndex(measure);
    m_coordinate = settings.Coordinate;
    // Each value set is remembered with its field, so a field left exactly as shown reads back as
    // that value rather than as the value parsed from its text.
    m_exactValues.clear();
    for (const auto& [edit, value] : {std::pair{m_acrossFrom, settings.Across.From}, std::pair{m_acrossTo, settings.Across.To},
                                      std::pair{m_upFrom, settings.Up.From}, std::pair{m_upTo, settings.Up.To},
                                      std::pair{m_transient, settings.Transient},
                                      std::pair{m_recordTime, settings.RecordTime}}) {
        edit->setText(ParameterToText(value));
        m_exactValues.emplace_back(edit, value);
    }
    return true;
}

bool TParameterMapWindow::ReadSettings(TParameterMapSettings& settings)
{
    const auto read = [this](QLineEdit* edit, const QString& name, TNuR& value) {
        // The exact value applies only while the field's text still equals its rendering; any edit
        // falls back to parsing.
        for (const auto& [shown, exact] : m_exactValues)
            if (shown == edit && edit->text() == ParameterToText(exact)) {
                value = exact;
                return true;
            }
        QString error;
        const std::optional<TNuR> v = ReadNumberField(*edit, name, error);
        if (!v) {
            ShowMessage(error, true);
            return false;
        }
        value = *v;
        return true;
    };
    settings.Across.Parameter = m_acrossName->currentData().toString().toStdString();
    settings.Up.Parameter = m_upName->currentData().toString().toStdString();
    settings.Across.Count = m_acrossCount->value();
    settings.Up.Count = m_upCount->value();
    settings.Measure = static_cast<TMapMeasure>(m_measure->currentData().toInt());
    settings.Coordinate = m_coordinate;
    // The reads stop at the first bad field, whose message comes from ReadNumberField. settings
    // may then be partly filled, and Compute discards it.
    if (!(read(m_acrossFrom, QStringLiteral("The first value across"), settings.Across.From) &&
          read(m_acrossTo, QStringLiteral("The last value across"), settings.Across.To) &&
          read(m_upFrom, QStringLiteral("The first value up"), settings.Up.From) &&
          read(m_upTo, QStringLiteral("The last value up"), settings.Up.To) &&
          read(m_transient, QStringLiteral("The transient"), settings.Transient) &&
          read(m_recordTime, QStringLiteral("The record time"), settings.RecordTime)))
        return false;
    // Written as !(From < To), the test also rejects a NaN end. From 2 with To 2 fails too.
    for (const auto& [axis, name, edit] : {std::tuple{&settings.Across, QStringLiteral("across"), m_acrossTo},
                                           std::tuple{&settings.Up, QStringLiteral("up"), m_upTo}})
        if (!(axis->From < axis->To)) {
            ShowMessage(QStringLiteral("The values %1 run from a smaller to a larger one: %2 is not below %3.")
                            .arg(name, ParameterToText(axis->From), ParameterToText(axis->To)),
                        true);
            // The To field of the failing axis gets the focus, with its text selected for
            // retyping.
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    return true;
}

bool TParameterMapWindow::Compute()
{
    // With fewer than two parameters there is no map to compute, and nothing is shown.
    if (!m_haveRequest || m_parameterNames.size() < 2)
        return false;
    TParameterMapSettings settings;
    if (!ReadSettings(settings))
        return false;
    TParameterMap map;
    // MakeParameterMap may throw. Because Cancel comes after this, a bad setting leaves the
    // running job untouched.
    try {
        map = MakeParameterMap(m_request, settings);
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()), true);
        return false;
    }
    // The old job is stopped only once the new map is known to be valid. Its last cells are
    // drained into the old m_map before m_map is replaced.
    Cancel();
    ShowMessage({}, false);
    // The window and the worker each hold a copy of the map. m_map is touched only on the window's
    // thread, and cells reach it through Finished.
    m_map = map;
    m_job = std::make_unique<TJob>();
    m_job->Map = std::move(map);
    // The progress bar's maximum is capped at kMaxMapCells, which keeps the int cast in range.
    m_progress->setRange(0, static_cast<int>(std::min<std::int64_t>(m_map.Cells(), kMaxMapCells)));
    m_progress->setValue(0);
    // The raw pointer stays valid because m_job is reset only after the worker has been joined.
    m_job->Worker = std::thread([job = m_job.get()] { job->Run(); });
    m_poll->start();
    m_canvas->update();
    UpdateControls();
    return true;
}

void TParameterMapWindow::TakeFinishedCells()
{
    if (!m_job)
        return;
    std::vector<std::pair<std::int64_t, std::vector<double>>> finished;
    bool ended = false;
    std::exception_ptr error;
    {
        // The queue is swapped out under the lock; the copying is done outside it, so the worker
        // waits only briefly.
        const std::lock_guard lock(m_job->Lock);
        finished.swap(m_job->Finished);
        ended = m_job->Ended;
        error = m_job->Error;
    }
    const int perCell = m_map.ValuesPerCell();
    for (const auto& [first, values] : finished) {
        std::copy(values.begin(), values.end(), m_map.Values.begin() + static_cast<std::ptrdiff_t>(first * perCell));
        // The cell count of one entry. With ValuesPerCell 1, an entry at first 40 holding 8 values
        // marks cells 40 to 47 done.
        const std::int64_t count = static_cast<std::int64_t>(values.size()) / perCell;
        for (std::int64_t k = 0; k < count; ++k)
            m_map.Done[static_cast<std::size_t>(first + k)] = 1;
    }
    // Done is recounted on every poll, so progress is right whatever order the passes deliver
    // cells in.
    const auto done = std::count(m_map.Done.begin(), m_map.Done.end(), 1);
    m_progress->setValue(static_cast<int>(done));
    if (!finished.empty())
        m_canvas->update();
    // Until the worker has ended, the timer keeps calling this.
    if (!ended)
        return;
    // The flag is read before m_job is reset. After Cancel has already joined, the thread is no
    // longer joinable and the join is skipped.
    const bool cancelled = m_job->Cancel.load();
    if (m_job->Worker.joinable())
        m_job->Worker.join();
    m_job.reset();
    m_poll->stop();
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            ShowMessage(QStringLiteral("The map stopped: %1").arg(QString::fromUtf8(e.what())), true);
        }
    } else if (cancelled && done < m_map.Cells()) {
        ShowMessage(QStringLiteral("Cancelled: %1 of %2 cells computed.").arg(done).arg(m_map.Cells()), false);
    } else {
        // NaN cells are counted as trajectories that blew up; the message names how many.
        std::int64_t blownUp = 0;
        for (int j = 0; j < m_map.Height(); ++j)
            for (int i = 0; i < m_map.Width(); ++i)
                blownUp += std::isnan(m_map.Value(i, j));
        ShowMessage(blownUp == 0 ? QString()
                                 : QStringLiteral("The trajectory blew up (left every bound) in %1 of %2 cells, "
                                                  "shown grey.")
                                       .arg(blownUp)
                                       .arg(m_map.Cells()),
                    false);
    }
    m_canvas->update();
    UpdateControls();
}

void TParameterMapWindow::Cancel()
{
    if (!m_job)
        return;
    // The flag stops the cells within a few steps. The join blocks the window's thread until then.
    m_job->Cancel = true;
    // The cells stop within a few steps of the flag: a short wait.
    m_job->Worker.join();
    {
        const std::lock_guard lock(m_job->Lock);
        // With Ended set, the drain below also joins, resets the job, stops the timer and reports.
        m_job->Ended = true;
    }
    TakeFinishedCells();
}

QString TParameterMapWindow::Message() const
{
    return m_message->text();
}

QString TParameterMapWindow::ReadOut() const
{
    return m_readOut->text();
}

void TParameterMapWindow::ShowMessage(const QString& text, bool error)
{
    ShowWindowMessage(*m_message, text, error);
    // Remembers whether the text shown is an error.
    m_messageIsError = error;
}

void TParameterMapWindow::UpdateControls()
{
    const bool computing = Computing();
    // Exports are enabled only for a complete map with no computation running. Compute needs a
    // system with two parameters.
    const bool complete = HasMap() && !computing && m_map.Complete();
    m_computeButton->setEnabled(m_parameterNames.size() >= 2);
    m_cancelButton->setEnabled(computing);
    m_pictureButton->setEnabled(complete);
    m_csvButton->setEnabled(complete);
    m_progress->setVisible(HasMap());
}

std::optional<std::pair<int, int>> TParameterMapWindow::CellAt(QPoint point) const
{
    if (!HasMap() || !m_canvas->Plot().contains(point))
        return std::nullopt;
    // The pixel's centre, x + 0.5, is converted to a cell, floored and clamped to the grid. With
    // the plot at left 60, width 500 and a map 100 wide, x = 112 gives (112.5 − 60)·100/500 =
    // 10.5, which is cell 10.
    const int i = std::clamp(static_cast<int>(std::floor(m_canvas->CellX(point.x() + 0.5))), 0, m_map.Width() - 1);
    const int j = std::clamp(static_cast<int>(std::floor(m_canvas->CellY(point.y() + 0.5))), 0, m_map.Height() - 1);
    return std::pair{i, j};
}

QString TParameterMapWindow::CellText(int i, int j) const
{
    const TParameterMapSettings& s = m_map.Settings;
    // Six digits tell neighbouring cells apart up to 10⁵ cells a side; a
    // click takes the exact values.
    const auto shown = [](TNuR v) { return QLocale::system().toString(static_cast<double>(v), 'g', 6); };
    QString text = QStringLiteral("%1 = %2, %3 = %4: ")
                       .arg(QString::fromStdString(s.Across.Parameter), shown(MapAxisValue(s.Across, i)),
                            QString::fromStdString(s.Up.Parameter), shown(MapAxisValue(s.Up, j)));
    // A cell not done shows only its parameter values.
    if (!m_map.Done[CellIndex(m_map, i, j)])
        return text + QStringLiteral("not computed yet");
    const double value = m_map.Value(i, j);
    const QString name = s.Measure == TMapMeasure::Period ? QStringLiteral("period") : QStringLiteral("lyapunov");
    if (std::isnan(value))
        return text + QStringLiteral("the trajectory blew up");
    if (s.Measure == TMapMeasure::Period)
        return text + name + QStringLiteral(" %1").arg(static_cast<int>(value)) +
               (value >= kMaxPeriod ? QStringLiteral(" or more") : QString());
    // An exponent is shown to 4 significant digits.
    return text + name + QStringLiteral(" %1").arg(value, 0, 'g', 4);
}

void TParameterMapWindow::ChooseCell(int i, int j)
{
    if (!HasMap())
        return;
    const TParameterMapSettings& s = m_map.Settings;
    // The cell's exact parameter values from MapAxisValue go out, not the rounded ones the
    // read-out shows.
    emit CellChosen(s.Across.Parameter, MapAxisValue(s.Across, i), s.Up.Parameter, MapAxisValue(s.Up, j));
}

bool TParameterMapWindow::ZoomTo(QPoint from, QPoint to)
{
    if (!HasMap())
        return false;
    const QRect plot = m_canvas->Plot();
    // Points are clamped to the plot, up to left + width, which is one pixel past QRect::right().
    const auto clampX = [&](int x) { return std::clamp(x, plot.left(), plot.left() + plot.width()); };
    const auto clampY = [&](int y) { return std::clamp(y, plot.top(), plot.top() + plot.height()); };
    const int x0 = clampX(std::min(from.x(), to.x())), x1 = clampX(std::max(from.x(), to.x()));
    const int y0 = clampY(std::min(from.y(), to.y())), y1 = clampY(std::max(from.y(), to.y()));
    // A rectangle under 2 pixels wide or high is taken as no zoom.
    if (x1 - x0 < 2 || y1 - y0 < 2)
        return false;
    // A canvas position as a parameter value: cell k's value sits at the
    // middle of the cell, k + 0.5 cells from the edge.
    const auto value = [](const TMapAxis& axis, double cell) {
        // Inverts the cell-centre rule. With From 0, To 10 and Count 11, cell 3.5 gives k = 3 and
        // the value 3; a position before the middle of cell 0 clamps to From.
        const double k = std::clamp(cell - 0.5, 0.0, double(axis.Count - 1));
        return axis.From + (axis.To - axis.From) * static_cast<TNuR>(k) / (axis.Count - 1);
    };
    const TParameterMapSettings& s = m_map.Settings;
    const auto [a0, a1] = RoundedRange(value(s.Across, m_canvas->CellX(x0)), value(s.Across, m_canvas->CellX(x1)));
    // y1 is lower on the canvas, so it gives the smaller value up.
    const auto [u0, u1] = RoundedRange(value(s.Up, m_canvas->CellY(y1)), value(s.Up, m_canvas->CellY(y0)));
    // If rounding leaves the ends out of order or equal, the fields stay as they were.
    if (!(a0 < a1) || !(u0 < u1))
        return false;
    // The axes as the map had them, so a zoom keeps the parameters even when
    // the fields were changed meanwhile.
    m_acrossName->setCurrentIndex(m_acrossName->findData(QString::fromStdString(s.Across.Parameter)));
    m_upName->setCurrentIndex(m_upName->findData(QString::fromStdString(s.Up.Parameter)));
    m_acrossFrom->setText(ParameterToText(a0));
    m_acrossTo->setText(ParameterToText(a1));
    m_upFrom->setText(ParameterToText(u0));
    m_upTo->setText(ParameterToText(u1));
    // Only the range fields change. Counts, measure, transient and record time come from the
    // fields as they stand, and the edited range fields no longer match their exact values, so
    // they are parsed.
    return Compute();
}

bool TParameterMapWindow::ExportPicture(const QString& fileName)
{
    // Only a complete map with no computation running is exported.
    if (!HasMap() || !m_map.Complete() || Computing()) {
        ShowMessage(QStringLiteral("The map is not complete: compute it to the end before exporting it."), true);
        return false;
    }
    // An empty result from EncodePng is taken as a failed encoding.
    const QByteArray png = EncodePng(MapPicture(m_map, kPictureWidth, kPictureHeight));
    if (png.isEmpty()) {
        ShowMessage(QStringLiteral("The picture could not be encoded."), true);
        return false;
    }
    // WriteExportFile returns the error text, which is empty on success.
    if (const QString error = WriteExportFile(fileName, png); !error.isEmpty()) {
        ShowMessage(QStringLiteral("The picture was not saved: %1").arg(error), true);
        return false;
    }
    ShowMessage(QStringLiteral("Saved %1.").arg(fileName), false);
    return true;
}

bool TParameterMapWindow::ExportCsv(const QString& fileName)
{
    if (!HasMap() || !m_map.Complete() || Computing()) {
        ShowMessage(QStringLiteral("The map is not complete: compute it to the end before exporting it."), true);
        return false;
    }
    // The CSV text is written as raw bytes with no conversion.
    const std::string csv = MapCsv(m_map);
    if (const QString error = WriteExportFile(fileName, QByteArray(csv.data(), static_cast<qsizetype>(csv.size())));
        !error.isEmpty()) {
        ShowMessage(QStringLiteral("The data were not saved: %1").arg(error), true);
        return false;
    }
    ShowMessage(QStringLiteral("Saved %1.").arg(fileName), false);
    return true;
}

void TParameterMapWindow::AskAndExport(bool picture)
{
    // Uses m_askFileName when one is set, so tests can supply a name without a dialog. An empty
    // name means the request was cancelled.
    const QString fileName = AskExportFileName(this, m_askFileName, picture, QStringLiteral("Export the map as a picture"),
                                               QStringLiteral("Export the map's data"));
    if (fileName.isEmpty())
        return;
    if (picture)
        ExportPicture(fileName);
    else
        ExportCsv(fileName);
}
