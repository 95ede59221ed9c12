/*
 * A window that sweeps one parameter of the current system and shows the resulting orbit diagram
 * as it is computed. Compute checks the fields by a cancelled dry run and then starts an executor
 * job. The worker pushes each finished column into a TFinishedColumns buffer under its mutex; the
 * progress handler drains that buffer into m_diagram, and the done handler swaps in the full
 * result. Settings and the zoomed value range wait in the m_pending members until the first
 * columns arrive, so the canvas keeps drawing the previous diagram until then. The canvas turns
 * clicks into a chosen parameter value, drags into a zoom (which recomputes), and hovering into
 * the read-out. Exports are allowed only for a complete diagram while nothing is running.
 */
#include "dialogs/OrbitDiagramWindow.h"

// Sections:
//   the canvas: the picture, the exploration's value, hover, click and drag
//   the window: fields, compute, cancel, exports

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "controls/ParameterText.h"
#include "dialogs/OrbitDiagramPicture.h"
#include "dialogs/PlotWindowParts.h"

namespace {

// Starting number of parameter values in the Values box.
constexpr int kDefaultCount = 800;
// Sizes of the exported PNG; the taller height leaves room for the exponent's plot.
constexpr int kPictureWidth = 800, kPictureHeight = 500, kPictureHeightWithExponent = 700;
// The progress bar's resolution. Example: a fraction done of 0.4567 shows as 456 of 1000.
constexpr int kProgressSteps = 1000;

// Typed equations get a "typed:" prefix, so a typed system never shares a key with a named one. A
// key change is what makes SetRequest refill the fields.
std::string SystemKey(const TTrajectoryRequest& request)
{
    return request.Equations.empty() ? request.System : "typed:" + request.Equations;
}

}  // namespace

// The worker's finished values, handed to the window's thread.
struct TOrbitDiagramWindow::TFinishedColumns {
    // Guards Columns, which the worker appends to and the window's thread swaps out.
    std::mutex Lock;
    std::vector<TOrbitColumn> Columns;
};

// The canvas -------------------------------------------------------------------

// Shows the diagram as OrbitDiagramPicture draws it at the canvas's size
// (made again only when the diagram or the size changed), with the
// exploration's value as a line and the rectangle being dragged.
class TOrbitDiagramWindow::TCanvas : public QWidget {
public:
    // Mouse tracking delivers move events without a pressed button, which the hover read-out
    // relies on.
    explicit TCanvas(TOrbitDiagramWindow& owner) : QWidget(&owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("OrbitDiagramCanvas"));
        setMouseTracking(true);
        setMinimumSize(kMinPlotWidth + 80, kMinPlotHeight + 80);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::CrossCursor);
    }

    // Emptying the cached picture forces the next paint to redraw it, since an empty image never
    // matches the widget's size.
    void Forget()
    {
        m_picture = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (!m_owner.m_hasDiagram) {
            painter.fillRect(rect(), Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Choose the parameter and press Compute."));
            return;
        }
        // The picture is rebuilt only on a size change or after Forget; otherwise repaints for the
        // line or drag rectangle reuse the cached image.
        if (m_picture.size() != size())
            m_picture = OrbitDiagramPicture(m_owner.m_diagram, m_owner.m_settings, width(), height(), m_owner.ValueAxis());
        painter.drawImage(0, 0, m_picture);
        // Drawn after the picture so the value line and the drag rectangle sit on top of it.
        DrawCurrentValue(painter);
        m_gesture.DrawDragRect(painter);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint point = event->position().toPoint();
        // Repaints only when the gesture reports a change; the read-out updates on every move.
        if (m_gesture.Move(point))
            update();
        m_owner.m_readOut->setText(HoverText(point));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Without a diagram no press is recorded, so a release yields neither a click nor a drag.
        if (event->button() == Qt::LeftButton && m_owner.m_hasDiagram)
            m_gesture.Press(event->position().toPoint());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const TPlotRelease release = m_gesture.Release(event->position().toPoint());
        update();
        if (release.Click) {
            // A click picks the computed parameter value nearest the pointer, not the exact
            // pointer position.
            if (const std::optional<TNuR> value = m_owner.ParameterAt(*release.Click))
                m_owner.ChooseParameter(*value);
        } else if (release.Drag) {
            m_owner.ZoomTo(release.Drag->topLeft(), release.Drag->bottomRight());
        }
    }

    void leaveEvent(QEvent*) override { m_owner.m_readOut->clear(); }

private:
    QString HoverText(QPoint point) const
    {
        const std::optional<TNuR> parameter = m_owner.ParameterAt(point);
        // Outside the density area the pointer may be over the exponent's plot.
        if (!parameter)
            return ExponentHoverText(point);
        const QRect plot = m_owner.Plot();
        const TPlotAxis values = m_owner.ValueAxis();
        // The inverse of the row mapping in CountOrbitHits. Example: with top 0 and height 400, y
        // = 399 reads values.From.
        const double value = values.To - (point.y() - plot.top()) * (values.To - values.From) / std::max(1, plot.height() - 1);
        const auto shown = [](double v) { return QLocale::system().toString(v, 'g', 6); };
        return QStringLiteral("%1 = %2, %3 = %4")
            .arg(QString::fromStdString(m_owner.m_settings.Parameter), shown(static_cast<double>(*parameter)),
                 QString::fromStdString(OrbitValueName(m_owner.m_diagram, m_owner.m_settings)), shown(value));
    }

    // Over the exponent's plot: the computed value nearest the pointer and its λ₁.
    QString ExponentHoverText(QPoint point) const
    {
        const TOrbitDiagramSettings& s = m_owner.m_settings;
        const QRect below = OrbitExponentArea(size());
        // An empty diagram returns no text, which also keeps min_element from returning end().
        if (!m_owner.m_hasDiagram || !s.LargestExponent || !below.contains(point) || m_owner.m_diagram.Columns.empty())
            return {};
        // The pointer's fraction across the exponent plot, mapped onto From…To.
        const double f = double(point.x() - below.left()) / std::max(1, below.width() - 1);
        const TNuR wanted = s.From + (s.To - s.From) * static_cast<TNuR>(f);
        // A linear search, because columns may arrive in any order; on a tie the first column
        // found wins.
        const auto nearest = std::min_element(m_owner.m_diagram.Columns.begin(), m_owner.m_diagram.Columns.end(),
                                              [wanted](const TOrbitColumn& a, const TOrbitColumn& b) {
                                                  return std::fabs(a.Parameter - wanted) < std::fabs(b.Parameter - wanted);
                                              });
        const auto shown = [](double v) { return QLocale::system().toString(v, 'g', 6); };
        return QStringLiteral("%1 = %2, λ1 = %3")
            .arg(QString::fromStdString(s.Parameter), shown(static_cast<double>(nearest->Parameter)),
                 std::isnan(nearest->LargestExponent) ? QStringLiteral("none (blew up)")
                                                      : shown(static_cast<double>(nearest->LargestExponent)));
    }

    void DrawCurrentValue(QPainter& painter) const
    {
        const std::optional<TNuR> value = m_owner.CurrentValue();
        const TOrbitDiagramSettings& s = m_owner.m_settings;
        // No line when the diagram's parameter is not among the current parameters, or when its
        // value lies outside the swept range.
        if (!value || *value < s.From || *value > s.To)
            return;
        const QRect plot = m_owner.Plot();
        // Uses the same From…To-to-pixel mapping as the density columns.
        const double x = plot.left() + static_cast<double>((*value - s.From) / (s.To - s.From)) * (plot.width() - 1);
        painter.setPen(QPen(QColor(80, 200, 255), 1, Qt::DashLine));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }

    TOrbitDiagramWindow& m_owner;
    TPlotGesture m_gesture;
    QImage m_picture;
};

// The window --------------------------------------------------------------------

TOrbitDiagramWindow::TOrbitDiagramWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("OrbitDiagramWindow"));
    setWindowTitle(QStringLiteral("Orbit diagram"));

    m_parameter = new QComboBox(this);
    m_from = new QLineEdit(this);
    m_to = new QLineEdit(this);
    m_count = new QSpinBox(this);
    // The minimum of 2 keeps Count − 1 at 1 or more, which the pixel-to-value mapping in
    // ParameterAt divides by.
    m_count->setRange(2, kMaxOrbitValues);
    m_count->setValue(kDefaultCount);
    m_transient = new QLineEdit(ParameterToText(200), this);
    m_recordTime = new QLineEdit(ParameterToText(100), this);
    m_coordinate = new QComboBox(this);
    for (const char* name : {"x", "y", "z"})
        m_coordinate->addItem(QStringLiteral("maxima of %1").arg(QLatin1String(name)));
    m_continue = new QCheckBox(QStringLiteral("C&ontinue from the previous value"), this);
    m_largestExponent = new QCheckBox(QStringLiteral("&Largest exponent"), this);
    m_largestExponent->setToolTip(QStringLiteral("Also measure the largest Lyapunov exponent at each value and plot "
                                                 "it under the diagram (costs about the exponent time over the "
                                                 "record time again)"));
    m_exponentTime = new QLineEdit(ParameterToText(500), this);
    // Kept disabled until the Largest exponent box is ticked; the toggled connection below
    // switches it.
    m_exponentTime->setEnabled(false);

    auto* range = new QFormLayout;
    range->addRow(QStringLiteral("&Parameter:"), m_parameter);
    range->addRow(QStringLiteral("&From:"), m_from);
    range->addRow(QStringLiteral("&To:"), m_to);
    range->addRow(QStringLiteral("&Values:"), m_count);
    auto* recording = new QFormLayout;
    recording->addRow(QStringLiteral("&Record:"), m_coordinate);
    recording->addRow(QStringLiteral("Tra&nsient:"), m_transient);
    recording->addRow(QStringLiteral("Record t&ime:"), m_recordTime);
    recording->addRow(m_continue);
    recording->addRow(m_largestExponent);
    recording->addRow(QStringLiteral("E&xponent time:"), m_exponentTime);

    m_computeButton = new QPushButton(QStringLiteral("&Compute"), this);
    m_cancelButton = new QPushButton(QStringLiteral("C&ancel"), this);
    m_pictureButton = new QPushButton(QStringLiteral("Export &PNG..."), this);
    m_csvButton = new QPushButton(QStringLiteral("Export C&SV..."), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_computeButton, m_cancelButton, m_pictureButton, m_csvButton})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(range, 1);
    top->addLayout(recording, 1);
    top->addLayout(buttons);

    m_canvas = new TCanvas(*this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, kProgressSteps);
    m_readOut = new QLabel(this);
    m_readOut->setObjectName(QStringLiteral("OrbitDiagramReadOut"));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("OrbitDiagramMessage"));
    m_message->setWordWrap(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_readOut, 1);
    bottom->addWidget(m_progress);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_canvas, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_message);

    // Each progress report also pulls the newly finished columns in, so the partial diagram grows
    // with the bar.
    m_executor.SetProgressHandler([this](double done) {
        m_progress->setValue(static_cast<int>(done * kProgressSteps));
        TakeFinishedColumns();
    });
    // When the executor goes idle, the buttons and the bar's visibility follow.
    m_executor.SetIdleHandler([this] { UpdateControls(); });
    connect(m_computeButton, &QPushButton::clicked, this, [this] { Compute(); });
    connect(m_largestExponent, &QCheckBox::toggled, m_exponentTime, &QWidget::setEnabled);
    connect(m_cancelButton, &QPushButton::clicked, this, &TOrbitDiagramWindow::Cancel);
    connect(m_pictureButton, &QPushButton::clicked, this, [this] { AskAndExport(true); });
    connect(m_csvButton, &QPushButton::clicked, this, [this] { AskAndExport(false); });
    // Choosing a parameter puts its start range in the fields.
    connect(m_parameter, &QComboBox::activated, this, [this](int index) {
        const auto [low, high] = DefaultParameterRange(m_parameters[static_cast<std::size_t>(index)].Value);
        m_from->setText(ParameterToText(low));
        m_to->setText(ParameterToText(high));
    });
    resize(820, 640);
    // Sets the first button state: with no parameters yet, Compute is disabled.
    UpdateControls();
}

TOrbitDiagramWindow::~TOrbitDiagramWindow() = default;

void TOrbitDiagramWindow::closeEvent(QCloseEvent* event)
{
    // Stops any running job before the window closes.
    Cancel();
    QWidget::closeEvent(event);
}

QWidget& TOrbitDiagramWindow::Canvas() const
{
    return *m_canvas;
}

void TOrbitDiagramWindow::SetRequest(const TTrajectoryRequest& request)
{
    const TResolvedSystem system = ResolveSystem(request);
    m_request = request;
    m_parameters = system.Descriptor.Parameters;
    // The fields are refilled only when the system changes. A repeated request for the same system
    // keeps the user's range, while m_parameters is still refreshed, which moves the current-value
    // line.
    if (const std::string key = SystemKey(request); key != m_systemKey) {
        m_systemKey = key;
        FillParameterChoice(*m_parameter, m_parameters);
        // The coordinate index also sets TOrbitDiagramSettings::Coordinate in ReadSettings.
        m_coordinate->setCurrentIndex(NaturalCoordinate(system.Descriptor));
        if (m_parameters.empty()) {
            ShowMessage(QStringLiteral("This system has no parameter to sweep."), true);
        } else {
            const auto [low, high] = DefaultParameterRange(m_parameters.front().Value);
            m_from->setText(ParameterToText(low));
            m_to->setText(ParameterToText(high));
            ShowMessage({}, false);
        }
    }
    m_canvas->update();
    UpdateControls();
}

std::optional<TNuR> TOrbitDiagramWindow::CurrentValue() const
{
    // Looks up the shown diagram's parameter by name in the request's current parameters.
    for (const TSystemParameter& p : m_parameters)
        if (p.Name == m_settings.Parameter)
            return p.Value;
    return std::nullopt;
}

bool TOrbitDiagramWindow::ReadSettings(TOrbitDiagramSettings& settings)
{
    QString error;
    // Stores the number only on success; on failure the error text is left in `error` for the
    // message.
    const auto read = [&](QLineEdit* edit, const QString& name, TNuR& value) {
        const std::optional<TNuR> v = ReadNumberField(*edit, name, error);
        if (v)
            value = *v;
        return v.has_value();
    };
    settings.Parameter = m_parameter->currentData().toString().toStdString();
    settings.Count = m_count->value();
    settings.Coordinate = m_coordinate->currentIndex();
    settings.Continue = m_continue->isChecked();
    settings.LargestExponent = m_largestExponent->isChecked();
    // The && chain stops at the first bad field, so only that field is named. The exponent time is
    // read only when the box is ticked.
    if (!(read(m_from, QStringLiteral("The first value"), settings.From) &&
          read(m_to, QStringLiteral("The last value"), settings.To) &&
          read(m_transient, QStringLiteral("The transient"), settings.Transient) &&
          read(m_recordTime, QStringLiteral("The record time"), settings.RecordTime) &&
          (!settings.LargestExponent ||
           read(m_exponentTime, QStringLiteral("The exponent time"), settings.ExponentTime)))) {
        ShowMessage(error, true);
        return false;
    }
    // Equal values fail too, since the sweep needs a nonzero span.
    if (!(settings.From < settings.To)) {
        ShowMessage(QStringLiteral("The values run from a smaller to a larger one: %1 is not below %2.")
                        .arg(ParameterToText(settings.From), ParameterToText(settings.To)),
                    true);
        m_to->setFocus();
        m_to->selectAll();
        return false;
    }
    return true;
}

bool TOrbitDiagramWindow::Compute()
{
    if (m_parameters.empty())
        return false;
    TOrbitDiagramSettings settings;
    if (!ReadSettings(settings))
        return false;
    // The settings are checked here, so a mistake is named at once rather
    // than by the worker: a run cancelled before it starts checks them all.
    try {
        // A flag that is already set makes the computation stop at once, after the settings check
        // it performs.
        const std::atomic<bool> stopped{true};
        ComputeOrbitDiagram(m_request, settings, &stopped);
    } catch (const std::exception& error) {
        ShowMessage(QString::fromUtf8(error.what()), true);
        return false;
    }
    // These take effect only when the first columns or the result arrive, so the diagram on screen
    // keeps its own settings until then.
    m_pendingSettings = settings;
    // The zoomed range is used by this computation only; a later Compute goes back to the
    // automatic value axis.
    m_pendingValues = std::exchange(m_zoomedValues, std::nullopt);
    m_pendingShown = false;
    // A job of its own for each computation: what an older one still
    // finishes goes where nobody looks.
    m_finished = std::make_shared<TFinishedColumns>();
    ShowMessage(QStringLiteral("Computing %1 values of %2...").arg(settings.Count).arg(QString::fromStdString(settings.Parameter)),
                false);
    m_progress->setValue(0);
    m_executor.Run<TOrbitDiagram>(
        [request = m_request, settings, finished = m_finished](TJobControl& job) {
            return ComputeOrbitDiagram(
                request, settings, &job.CancelFlag(), [&job](int done, int total) { job.SetProgress(double(done) / total); },
                [&finished](int, const TOrbitColumn& column) {
                    const std::lock_guard lock(finished->Lock);
                    finished->Columns.push_back(column);
                });
        },
        [this](TOrbitDiagram diagram) { ShowDiagram(std::move(diagram)); },
        [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                ShowMessage(QStringLiteral("The orbit diagram stopped: %1").arg(QString::fromUtf8(e.what())), true);
            }
        });
    UpdateControls();
    return true;
}

void TOrbitDiagramWindow::TakeFinishedColumns()
{
    // No buffer exists when no computation is running.
    if (!m_finished)
        return;
    std::vector<TOrbitColumn> columns;
    {
        const std::lock_guard lock(m_finished->Lock);
        // Swapping under the lock keeps the worker blocked only briefly.
        columns.swap(m_finished->Columns);
    }
    if (columns.empty())
        return;
    // The first values of a computation replace the diagram shown before.
    if (!m_pendingShown) {
        m_pendingShown = true;
        m_diagram = TOrbitDiagram{};
        m_diagram.Coordinate = m_pendingSettings.Coordinate;
        m_settings = m_pendingSettings;
        m_shownValues = m_pendingValues;
        m_hasDiagram = true;
        m_complete = false;
    }
    for (TOrbitColumn& column : columns)
        m_diagram.Columns.push_back(std::move(column));
    // Each new batch invalidates the cached picture.
    m_canvas->Forget();
}

void TOrbitDiagramWindow::ShowDiagram(TOrbitDiagram diagram)
{
    // The full result replaces the diagram built from batches, so the buffer is no longer needed.
    m_finished.reset();
    m_diagram = std::move(diagram);
    m_settings = m_pendingSettings;
    m_shownValues = m_pendingValues;
    m_hasDiagram = true;
    m_complete = true;
    int blownUp = 0;
    // Counts blown-up columns for the message; bool adds as 0 or 1.
    for (const TOrbitColumn& column : m_diagram.Columns)
        blownUp += column.BlewUp;
    ShowMessage(blownUp == 0 ? QString()
                             : QStringLiteral("The trajectory blew up (left the finite numbers) at %1 of %2 values, "
                                              "shown grey.")
                                   .arg(blownUp)
                                   .arg(m_diagram.Columns.size()),
                false);
    m_canvas->Forget();
    UpdateControls();
}

void TOrbitDiagramWindow::Cancel()
{
    // Does nothing when idle, so closing an idle window shows no message.
    if (!Computing())
        return;
    m_executor.Cancel();
    // Keeps the columns finished before the cancel on screen, then drops the buffer so later ones
    // are lost.
    TakeFinishedColumns();
    m_finished.reset();
    m_progress->setValue(0);
    // Counts only this run's columns; if none had arrived, the diagram on screen is the previous
    // one.
    const std::size_t done = m_pendingShown ? m_diagram.Columns.size() : 0;
    ShowMessage(QStringLiteral("Cancelled: %1 of %2 values computed.").arg(done).arg(m_pendingSettings.Count), false);
}

TPlotAxis TOrbitDiagramWindow::ValueAxis() const
{
    // The zoomed range when one was used, else the range of the recorded values.
    return m_shownValues ? *m_shownValues : OrbitValueAxis(m_diagram);
}

QString TOrbitDiagramWindow::Message() const
{
    return m_message->text();
}

QString TOrbitDiagramWindow::ReadOut() const
{
    return m_readOut->text();
}

void TOrbitDiagramWindow::ShowMessage(const QString& text, bool error)
{
    ShowWindowMessage(*m_message, text, error);
}

void TOrbitDiagramWindow::UpdateControls()
{
    const bool computing = Computing();
    // Compute stays enabled while a job runs.
    m_computeButton->setEnabled(!m_parameters.empty());
    m_cancelButton->setEnabled(computing);
    // Exports need a complete diagram and an idle executor, matching the checks in ExportPicture
    // and ExportCsv.
    m_pictureButton->setEnabled(m_complete && !computing);
    m_csvButton->setEnabled(m_complete && !computing);
    m_progress->setVisible(computing);
}

QRect TOrbitDiagramWindow::Plot() const
{
    // The layout follows the shown diagram's settings, not the checkbox.
    return OrbitDiagramArea(m_canvas->size(), m_hasDiagram && m_settings.LargestExponent);
}

std::optional<TNuR> TOrbitDiagramWindow::ParameterAt(QPoint point) const
{
    const QRect plot = Plot();
    if (!m_hasDiagram || !plot.contains(point))
        return std::nullopt;
    const TOrbitDiagramSettings& s = m_settings;
    // Example: a plot with left edge 80 and width 601 puts x = 380 at f = 0.5; with Count 801 that
    // gives k = 400.
    const double f = double(point.x() - plot.left()) / std::max(1, plot.width() - 1);
    // The clamp keeps k a valid index even at the plot's rounded edges.
    const int k = std::clamp(static_cast<int>(std::lround(f * (s.Count - 1))), 0, s.Count - 1);
    return OrbitParameterValue(s, k);
}

void TOrbitDiagramWindow::ChooseParameter(TNuR value)
{
    if (m_hasDiagram)
        emit ParameterChosen(m_settings.Parameter, value);
}

bool TOrbitDiagramWindow::ZoomTo(QPoint from, QPoint to)
{
    if (!m_hasDiagram)
        return false;
    const QRect plot = Plot();
    const auto clampX = [&](int x) { return std::clamp(x, plot.left(), plot.right()); };
    const auto clampY = [&](int y) { return std::clamp(y, plot.top(), plot.bottom()); };
    // Orders the corners and pins them inside the plot, so a drag that runs outside still zooms to
    // the edge.
    const int x0 = clampX(std::min(from.x(), to.x())), x1 = clampX(std::max(from.x(), to.x()));
    const int y0 = clampY(std::min(from.y(), to.y())), y1 = clampY(std::max(from.y(), to.y()));
    // Drags shorter than 2 pixels either way are ignored.
    if (x1 - x0 < 2 || y1 - y0 < 2)
        return false;
    const TOrbitDiagramSettings& s = m_settings;
    const auto parameter = [&](int x) { return s.From + (s.To - s.From) * (x - plot.left()) / std::max(1, plot.width() - 1); };
    const TPlotAxis values = ValueAxis();
    // Rows grow downwards, so the bottom row y1 gives the lower value and the top row y0 the
    // upper.
    const auto value = [&](int y) { return values.To - (values.To - values.From) * (y - plot.top()) / std::max(1, plot.height() - 1); };
    const auto [p0, p1] = RoundedRange(parameter(x0), parameter(x1));
    // A range that collapses after rounding does not zoom.
    if (!(p0 < p1))
        return false;
    // The diagram's own parameter, even when the field was changed meanwhile.
    m_parameter->setCurrentIndex(m_parameter->findData(QString::fromStdString(s.Parameter)));
    m_from->setText(ParameterToText(p0));
    m_to->setText(ParameterToText(p1));
    // The zoomed value range waits in m_zoomedValues for Compute to take.
    m_zoomedValues = TPlotAxis{{}, value(y1), value(y0)};
    if (Compute())
        return true;
    // When Compute refuses, the range is dropped so it cannot apply to a later run; the changed
    // From and To fields stay.
    m_zoomedValues.reset();
    return false;
}

bool TOrbitDiagramWindow::ExportPicture(const QString& fileName)
{
    // The same rule as the disabled buttons, also checked here because the exports can be called
    // directly.
    if (!m_complete || Computing()) {
        ShowMessage(QStringLiteral("The diagram is not complete: compute it to the end before exporting it."), true);
        return false;
    }
    const int height = m_settings.LargestExponent ? kPictureHeightWithExponent : kPictureHeight;
    const QByteArray png = EncodePng(OrbitDiagramPicture(m_diagram, m_settings, kPictureWidth, height, ValueAxis()));
    // An empty PNG counts as an encoding failure, without trying to write.
    const QString error = png.isEmpty() ? QStringLiteral("the picture could not be encoded") : WriteExportFile(fileName, png);
    if (!error.isEmpty()) {
        ShowMessage(QStringLiteral("The picture was not saved: %1").arg(error), true);
        return false;
    }
    ShowMessage(QStringLiteral("Saved %1.").arg(fileName), false);
    return true;
}

bool TOrbitDiagramWindow::ExportCsv(const QString& fileName)
{
    if (!m_complete || Computing()) {
        ShowMessage(QStringLiteral("The diagram is not complete: compute it to the end before exporting it."), true);
        return false;
    }
    const std::string csv = OrbitDiagramCsv(m_diagram, m_settings);
    // Writes the CSV's bytes unchanged into the file.
    const QString error = WriteExportFile(fileName, QByteArray(csv.data(), static_cast<qsizetype>(csv.size())));
    if (!error.isEmpty()) {
        ShowMessage(QStringLiteral("The data were not saved: %1").arg(error), true);
        return false;
    }
    ShowMessage(QStringLiteral("Saved %1.").arg(fileName), false);
    return true;
}

void TOrbitDiagramWindow::AskAndExport(bool picture)
{
    const QString fileName = AskExportFileName(this, m_askFileName, picture, QStringLiteral("Export the orbit diagram as a picture"),
                                               QStringLiteral("Export the orbit diagram's data"));
    // An empty name means nothing is exported.
    if (fileName.isEmpty())
        return;
    if (picture)
        ExportPicture(fileName);
    else
        ExportCsv(fileName);
}
