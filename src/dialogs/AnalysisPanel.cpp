/*
 * Lays out the dock panel and fills it from two background jobs started for each request: one
 * computes the Lyapunov spectrum and one finds fixed points. Each job's success or failure
 * callback first stores its result, or clears it and keeps the error text. It then calls
 * ShowSpectrum or ShowFixedPoints, which read only those stored members to update the labels, the
 * convergence plot and the table. ShowFixedPoints emits FixedPointsChanged after every update,
 * including after a failure.
 */
#include "dialogs/AnalysisPanel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "dialogs/PlotWindowParts.h"
#include "dialogs/SpectrumConvergencePlot.h"

namespace {

QString Number(TNuR value) { return QString::number(static_cast<double>(value), 'g', 6); }

// The sign comes from the imaginary part and its magnitude is printed, so (1, -2) gives "1 − 2i".
// A value with zero imaginary part prints as its real part alone.
QString EigenvalueText(const std::complex<TNuR>& value)
{
    const TNuR im = value.imag();
    if (im == 0)
        return Number(value.real());
    return QStringLiteral("%1 %2 %3i").arg(Number(value.real()), im < 0 ? QStringLiteral("−") : QStringLiteral("+"),
                                           Number(std::fabs(im)));
}

}  // namespace

TAnalysisPanel::TAnalysisPanel(QWidget* parent) : QDockWidget(QStringLiteral("Analysis"), parent)
{
    setObjectName(QStringLiteral("AnalysisPanel"));
    auto* content = new QWidget(this);
    m_spectrumText = new QLabel(content);
    m_spectrumText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_convergence = new TSpectrumConvergencePlot(content);
    m_fixedPointText = new QLabel(content);
    // Five columns: three coordinates, the joined eigenvalues and the type name. Rows are sized
    // per result in ShowFixedPoints.
    m_table = new QTableWidget(0, 5, content);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("Eigenvalues"),
         QStringLiteral("Type")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(QStringLiteral("<b>Lyapunov spectrum</b>"), content));
    layout->addWidget(m_spectrumText);
    layout->addWidget(m_convergence, 1);
    layout->addWidget(new QLabel(QStringLiteral("<b>Fixed points</b>"), content));
    layout->addWidget(m_fixedPointText);
    layout->addWidget(m_table, 1);
    setWidget(content);
}

TAnalysisPanel::~TAnalysisPanel() = default;

void TAnalysisPanel::SetRequest(const TTrajectoryRequest& request)
{
    // Old results are cleared at once so they are not shown while the new request is computed.
    m_spectrumText->setText(QStringLiteral("Computing..."));
    m_convergence->SetSamples({});
    m_fixedPointText->setText(QStringLiteral("Computing..."));
    m_spectrumWork.Run<TLyapunovSpectrum>(
        [request](TJobControl& job) {
            // The request is captured by value because the lambda runs after SetRequest has
            // returned and the reference may be gone.
            const TAnalysisSystem system = MakeAnalysisSystem(request);
            // The job's cancel flag is passed in so the computation can stop early.
            return ComputeLyapunovSpectrum(system, system.Resolved.InitialPoint, {}, &job.CancelFlag());
        },
        [this](TLyapunovSpectrum spectrum) {
            m_spectrum = spectrum;
            m_spectrumError.clear();
            ShowSpectrum();
        },
        [this](std::exception_ptr error) {
            m_spectrum.reset();
            m_spectrumError = ExceptionText(error);
            ShowSpectrum();
        });
    m_fixedPointWork.Run<std::vector<TFixedPoint>>(
        [request](TJobControl&) { return FindFixedPoints(MakeAnalysisSystem(request)); },
        [this](std::vector<TFixedPoint> points) {
            m_fixedPoints = std::move(points);
            ShowFixedPoints();
        },
        [this](std::exception_ptr error) {
            m_fixedPoints.clear();
            ShowFixedPoints();
            // Set after ShowFixedPoints so that the error text replaces its "None found." line.
            m_fixedPointText->setText(QStringLiteral("None: %1").arg(ExceptionText(error)));
        });
}

void TAnalysisPanel::ShowSpectrum()
{
    // The plot gets the running estimates only when the walk ended Done. A blow-up or a failure
    // leaves the plot empty.
    m_convergence->SetSamples(m_spectrum && m_spectrum->End == TWalkEnd::Done ? m_spectrum->Convergence
                                                                              : std::vector<TSpectrumSample>{});
    if (!m_spectrum) {
        m_spectrumText->setText(QStringLiteral("None: %1").arg(m_spectrumError));
        return;
    }
    if (m_spectrum->End == TWalkEnd::BlowUp) {
        m_spectrumText->setText(QStringLiteral("None: the trajectory blew up (left the finite numbers)."));
        return;
    }
    const auto& e = m_spectrum->Exponents;
    m_spectrumText->setText(QStringLiteral("λ = %1, %2, %3\nsum %4\nKaplan–Yorke dimension %5")
                                .arg(Number(e[0]), Number(e[1]), Number(e[2]), Number(e[0] + e[1] + e[2]),
                                     Number(m_spectrum->KaplanYorke)));
}

void TAnalysisPanel::ShowFixedPoints()
{
    // Newton's rounding noise round 0 (1e-44 at Lorenz's origin) shows as 0,
    // as the command line prints it.
    TNuR scale = 1;
    for (const TFixedPoint& p : m_fixedPoints)
        for (const TNuR v : p.Point)
            scale = std::max(scale, std::fabs(v));
    // The zero threshold is relative to the largest coordinate magnitude and never below 1. With
    // points reaching 8.5, any value up to 8.5e-12 in magnitude prints as 0; with all points
    // inside 1, the threshold is 1e-12.
    const auto coordinate = [scale](TNuR v) { return Number(std::fabs(v) <= 1e-12L * scale ? 0 : v); };
    // The row count is reset to the number of results, so rows left from a longer earlier list are
    // removed.
    m_table->setRowCount(static_cast<int>(m_fixedPoints.size()));
    for (std::size_t r = 0; r < m_fixedPoints.size(); ++r) {
        const TFixedPoint& p = m_fixedPoints[r];
        const int row = static_cast<int>(r);
        for (int k = 0; k < 3; ++k)
            m_table->setItem(row, k, new QTableWidgetItem(coordinate(p.Point[static_cast<std::size_t>(k)])));
        QStringList eigenvalues;
        for (const auto& value : p.Eigenvalues)
            eigenvalues << EigenvalueText(value);
        m_table->setItem(row, 3, new QTableWidgetItem(eigenvalues.join(QStringLiteral(", "))));
        m_table->setItem(row, 4, new QTableWidgetItem(QString::fromLatin1(FixedPointTypeName(p.Type))));
    }
    m_fixedPointText->setText(m_fixedPoints.empty() ? QStringLiteral("None found.")
                                                    : QStringLiteral("%1 found.").arg(m_fixedPoints.size()));
    emit FixedPointsChanged();
}
