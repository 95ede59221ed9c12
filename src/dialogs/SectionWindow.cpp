#include "dialogs/SectionWindow.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/AnalysisSystem.h"
#include "analysis/SectionPlaneGeometry.h"
#include "common/CsvWriter.h"
#include "common/FileWriter.h"
#include "dialogs/PlotWindowParts.h"
#include "dialogs/PointPlot.h"

namespace {

constexpr int kSliderSteps = 1000;
constexpr int kPictureWidth = 1200, kPictureHeight = 900;
enum { kPlaneX = 0, kPlaneY = 1, kPlaneZ = 2, kPlaneGeneral = 3 };

struct TSectionRun {
    TSectionResult Result;
    TPlane Plane;
    TNuR Time = 0;
};

}  // namespace

TSectionWindow::TSectionWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SectionWindow"));
    setWindowTitle(QStringLiteral("Poincaré section"));

    m_planeKind = new QComboBox(this);
    m_planeKind->addItem(QStringLiteral("x ="));
    m_planeKind->addItem(QStringLiteral("y ="));
    m_planeKind->addItem(QStringLiteral("z ="));
    m_planeKind->addItem(QStringLiteral("a·x + b·y + c·z ="));
    m_planeKind->setCurrentIndex(kPlaneZ);
    m_a = new QLineEdit(QStringLiteral("1"), this);
    m_b = new QLineEdit(QStringLiteral("0"), this);
    m_c = new QLineEdit(QStringLiteral("-1"), this);
    m_offset = new QDoubleSpinBox(this);
    m_offset->setRange(-1e9, 1e9);
    m_offset->setDecimals(4);
    m_offset->setValue(27);
    // Typing recomputes once the number is finished, not at every digit.
    m_offset->setKeyboardTracking(false);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, kSliderSteps);
    m_direction = new QComboBox(this);
    m_direction->addItem(QStringLiteral("Upward"), static_cast<int>(TCrossingDirection::Up));
    m_direction->addItem(QStringLiteral("Downward"), static_cast<int>(TCrossingDirection::Down));
    m_direction->addItem(QStringLiteral("Both ways"), static_cast<int>(TCrossingDirection::Both));

    m_normal = new QWidget(this);
    auto* normal = new QHBoxLayout(m_normal);
    normal->setContentsMargins(0, 0, 0, 0);
    for (auto [name, edit] : {std::pair{"a", m_a}, std::pair{"b", m_b}, std::pair{"c", m_c}}) {
        normal->addWidget(new QLabel(QString::fromLatin1(name), m_normal));
        edit->setMaximumWidth(80);
        normal->addWidget(edit);
    }
    normal->addStretch();

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Plane"), this), 0, 0);
    fields->addWidget(m_planeKind, 0, 1);
    fields->addWidget(m_offset, 0, 2);
    fields->addWidget(m_slider, 0, 3);
    fields->addWidget(m_normal, 1, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Crossings"), this), 2, 0);
    fields->addWidget(m_direction, 2, 1);
    fields->setColumnStretch(3, 1);

    m_plot = new TPointPlot(this);
    m_plot->setObjectName(QStringLiteral("SectionPlot"));
    m_readOut = new QLabel(this);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, kSliderSteps);
    m_progress->setMaximumWidth(160);
    m_pictureButton = new QPushButton(QStringLiteral("Export &picture..."), this);
    m_csvButton = new QPushButton(QStringLiteral("Export &data..."), this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_message, 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_pictureButton);
    bottom->addWidget(m_csvButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_plot, 1);
    layout->addWidget(m_readOut);
    layout->addLayout(bottom);
    resize(720, 640);

    connect(m_plot, &TPointPlot::ReadOutChanged, m_readOut, &QLabel::setText);
    connect(m_planeKind, &QComboBox::currentIndexChanged, this, [this] {
        PlaceSlider();
        UpdateControls();
        Compute();
    });
    connect(m_direction, &QComboBox::currentIndexChanged, this, [this] { Compute(); });
    for (QLineEdit* edit : {m_a, m_b, m_c})
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            PlaceSlider();
            Compute();
        });
    connect(m_offset, &QDoubleSpinBox::valueChanged, this, [this] {
        PlaceSlider();
        Compute();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        if (m_slider->signalsBlocked())
            return;
        const auto [low, high] = OffsetRange();
        m_offset->setValue(low + (high - low) * position / kSliderSteps);
    });
    connect(m_pictureButton, &QPushButton::clicked, this, [this] { AskAndExport(true); });
    connect(m_csvButton, &QPushButton::clicked, this, [this] { AskAndExport(false); });
    m_executor.SetIdleHandler([this] { UpdateControls(); });
    m_executor.SetProgressHandler([this](double done) { m_progress->setValue(static_cast<int>(done * kSliderSteps)); });
    UpdateControls();
}

TSectionWindow::~TSectionWindow() = default;

void TSectionWindow::SetRequest(const TTrajectoryRequest& request)
{
    m_request = request;
    m_haveRequest = true;
    Compute();
}

void TSectionWindow::SetExtent(const TState& low, const TState& high)
{
    m_low = low;
    m_high = high;
    PlaceSlider();
}

std::optional<TState> TSectionWindow::NormalOfFields() const
{
    const int kind = m_planeKind->currentIndex();
    if (kind != kPlaneGeneral) {
        TState normal{0, 0, 0};
        normal[static_cast<std::size_t>(kind)] = 1;
        return normal;
    }
    try {
        const QString text = m_a->text() + QLatin1Char(',') + m_b->text() + QLatin1Char(',') + m_c->text();
        return ParsePlane((text + QStringLiteral(",0")).toStdString()).Normal;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool TSectionWindow::ReadPlane(TPlane& plane)
{
    const std::optional<TState> normal = NormalOfFields();
    if (!normal) {
        ShowMessage(QStringLiteral("The plane's a, b and c: expected three numbers, not all 0 (such as 1, 0, -1)."),
                    true);
        return false;
    }
    plane.Normal = *normal;
    plane.Offset = m_offset->value();
    return true;
}

bool TSectionWindow::Compute()
{
    if (!m_haveRequest)
        return false;
    TPlane plane;
    if (!ReadPlane(plane))
        return false;
    TSectionSettings settings;
    settings.Plane = plane;
    settings.Direction = static_cast<TCrossingDirection>(m_direction->currentData().toInt());
    const TTrajectoryRequest request = m_request;
    m_executor.Run<TSectionRun>(
        [request, settings](TJobControl& job) mutable {
            const TAnalysisSystem system = MakeAnalysisSystem(request);
            // As the command line does without --record-time: the steps the window draws.
            settings.Time = static_cast<TNuR>(request.Steps) * system.Resolved.Integration.Step;
            return TSectionRun{ComputeSection(system, system.Resolved.InitialPoint, settings, &job.CancelFlag(),
                                              [&job](double done) { job.SetProgress(done); }),
                               settings.Plane, settings.Time};
        },
        [this](TSectionRun run) { Show(run.Plane, std::move(run.Result), run.Time); },
        [this](std::exception_ptr error) {
            m_crossings.clear();
            m_hasSection = false;
            m_plot->SetPoints({}, m_plot->Across().Name, m_plot->Up().Name);
            ShowMessage(QStringLiteral("No section: %1").arg(ExceptionText(error)), true);
            emit SectionChanged();
        });
    m_progress->setValue(0);
    ShowMessage(QStringLiteral("Computing the crossings..."), false);
    UpdateControls();
    return true;
}

void TSectionWindow::Show(const TPlane& plane, TSectionResult result, TNuR time)
{
    // A new orientation shows all points; a new offset or new parameters keep
    // a zoom the user chose, so that a detail can be followed while dragging.
    const bool samePlaneKind = m_hasSection && plane.Normal == m_plane.Normal;
    m_plane = plane;
    m_crossings = std::move(result.Crossings);
    m_hasSection = true;
    const TPlaneFrame frame = PlaneFrameOf(plane);
    std::vector<QPointF> points;
    points.reserve(m_crossings.size());
    for (const TCrossing& c : m_crossings) {
        const auto [u, w] = frame.Coordinates(c.Point);
        points.emplace_back(static_cast<double>(u), static_cast<double>(w));
    }
    m_plot->SetPoints(std::move(points), frame.AcrossName, frame.UpName, !samePlaneKind);
    const QString duration = QString::fromStdString(ShortNumber(time));
    if (result.End == TWalkEnd::BlowUp)
        ShowMessage(QStringLiteral("The trajectory blew up (left the finite numbers); the %1 crossings before are shown.")
                        .arg(m_crossings.size()),
                    true);
    else if (m_crossings.empty())
        ShowMessage(QStringLiteral("No crossing in %1 time units.").arg(duration), false);
    else
        ShowMessage(QStringLiteral("%1 crossings in %2 time units.").arg(m_crossings.size()).arg(duration), false);
    UpdateControls();
    emit SectionChanged();
}

QString TSectionWindow::Message() const
{
    return m_message->text();
}

void TSectionWindow::ShowMessage(const QString& text, bool error)
{
    ShowWindowMessage(*m_message, text, error);
}

void TSectionWindow::UpdateControls()
{
    const bool computing = Computing();
    m_progress->setVisible(computing);
    m_normal->setVisible(m_planeKind->currentIndex() == kPlaneGeneral);
    m_pictureButton->setEnabled(m_hasSection && !computing);
    m_csvButton->setEnabled(m_hasSection && !computing);
}

std::pair<double, double> TSectionWindow::OffsetRange() const
{
    const std::optional<TState> normal = NormalOfFields();
    if (!normal)
        return {-1, 1};
    const TState& n = *normal;
    // n·p over the box's corners: the plane n·p = d cuts the box for d between the extremes.
    double low = INFINITY, high = -INFINITY;
    for (int corner = 0; corner < 8; ++corner) {
        const TState p{(corner & 1) ? m_high[0] : m_low[0], (corner & 2) ? m_high[1] : m_low[1],
                       (corner & 4) ? m_high[2] : m_low[2]};
        const double d = static_cast<double>(n[0] * p[0] + n[1] * p[1] + n[2] * p[2]);
        low = std::min(low, d);
        high = std::max(high, d);
    }
    if (!(high > low))
        return {low - 1, low + 1};
    return {low, high};
}

void TSectionWindow::PlaceSlider()
{
    const auto [low, high] = OffsetRange();
    const double t = (m_offset->value() - low) / (high - low);
    m_slider->blockSignals(true);
    m_slider->setValue(static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * kSliderSteps)));
    m_slider->blockSignals(false);
}

bool TSectionWindow::WriteFile(const QString& fileName, const QByteArray& bytes)
{
    try {
        TReplacingFile file(fileName.toStdString());
        file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        file.Commit();
    } catch (const std::exception& error) {
        ShowMessage(QStringLiteral("%1 was not saved: %2").arg(fileName, QString::fromUtf8(error.what())), true);
        return false;
    }
    ShowMessage(QStringLiteral("Saved %1.").arg(fileName), false);
    return true;
}

bool TSectionWindow::ExportPicture(const QString& fileName)
{
    if (!m_hasSection || Computing()) {
        ShowMessage(QStringLiteral("No section to export yet: wait until the crossings are computed."), true);
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!m_plot->Picture({kPictureWidth, kPictureHeight}).save(&buffer, "PNG")) {
        ShowMessage(QStringLiteral("The picture could not be encoded."), true);
        return false;
    }
    return WriteFile(fileName, png);
}

bool TSectionWindow::ExportCsv(const QString& fileName)
{
    if (!m_hasSection || Computing()) {
        ShowMessage(QStringLiteral("No section to export yet: wait until the crossings are computed."), true);
        return false;
    }
    std::string csv = "t,x,y,z\n";
    for (const TCrossing& c : m_crossings)
        csv += CsvReal(c.Time) + ',' + CsvReal(c.Point[0]) + ',' + CsvReal(c.Point[1]) + ',' + CsvReal(c.Point[2]) + '\n';
    return WriteFile(fileName, QByteArray::fromStdString(csv));
}

void TSectionWindow::AskAndExport(bool picture)
{
    const QString fileName = AskExportFileName(this, m_askFileName, picture, QStringLiteral("Export the section as a picture"),
                                               QStringLiteral("Export the crossings"));
    if (fileName.isEmpty())
        return;
    if (picture)
        ExportPicture(fileName);
    else
        ExportCsv(fileName);
}

void TSectionWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit SectionChanged();
}

void TSectionWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit SectionChanged();
}

void TSectionWindow::closeEvent(QCloseEvent* event)
{
    m_executor.Cancel();
    UpdateControls();
    QWidget::closeEvent(event);
}
