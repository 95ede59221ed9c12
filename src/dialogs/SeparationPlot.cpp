#include "dialogs/SeparationPlot.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

QStringList WrapWords(const QString& text, int width, const std::function<int(const QString&)>& measure)
{
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString line;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            if (!line.isEmpty() && measure(longer) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines;
}

class TSeparationPlot::TCanvas : public QWidget {
public:
    explicit TCanvas(TSeparationPlot& plot) : QWidget(&plot), m_plot(plot)
    {
        setObjectName(QStringLiteral("SeparationCanvas"));
        setMinimumSize(320, 220);
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TSeparationPlot& m_plot;
};

void TSeparationPlot::TCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(Qt::white);
    const int line = painter.fontMetrics().height();
    const QFontMetrics metrics = painter.fontMetrics();
    const QStringList lines =
        WrapWords(m_plot.Summary(), width() - 12, [&](const QString& text) { return metrics.horizontalAdvance(text); });
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(6, 2 + i * line + metrics.ascent(), lines[i]);
    const auto& series = m_plot.Series();
    const auto [t0, t1] = m_plot.TimeSpan();
    double y0 = std::numeric_limits<double>::infinity(), y1 = -y0;
    for (const TSeparationSeries& s : series)
        for (std::size_t i = 0; i < s.Time.size(); ++i)
            if (std::isfinite(s.Log10Distance[i]) && s.Time[i] <= t1) {
                y0 = std::min(y0, s.Log10Distance[i]);
                y1 = std::max(y1, s.Log10Distance[i]);
            }
    const int top = 2 + static_cast<int>(lines.size()) * line + 8;
    const QRect area(48, top, width() - 60, height() - top - 22);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(area);
    if (!(t1 > t0) || !(y1 >= y0) || area.width() < 10 || area.height() < 10)
        return;
    y0 = std::floor(y0);
    y1 = std::max(std::ceil(y1), y0 + 1);
    const auto x = [&](double t) { return area.left() + (t - t0) / (t1 - t0) * area.width(); };
    const auto y = [&](double v) { return area.bottom() - (v - y0) / (y1 - y0) * area.height(); };
    // Decades on the left, the time span below.
    const int decadeStep = std::max(1, static_cast<int>((y1 - y0) / 8));
    for (int d = static_cast<int>(y0); d <= static_cast<int>(y1); d += decadeStep) {
        painter.drawLine(QPointF(area.left() - 4, y(d)), QPointF(area.left(), y(d)));
        painter.drawText(QRectF(0, y(d) - 8, area.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("1e%1").arg(d));
    }
    painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), 18), Qt::AlignLeft,
                     QString::number(t0, 'g', 4));
    painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), 18), Qt::AlignHCenter,
                     QStringLiteral("time"));
    // The run may go on beyond the time shown: the label says how far.
    double runEnd = t1;
    for (const TSeparationSeries& s : series)
        if (!s.Time.empty())
            runEnd = std::max(runEnd, s.Time.back());
    painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), 18), Qt::AlignRight,
                     runEnd > t1 ? QStringLiteral("%1 (of %2)").arg(QString::number(t1, 'g', 4), QString::number(runEnd, 'g', 7))
                                 : QString::number(t1, 'g', 4));
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t k = 0; k < series.size(); ++k) {
        const TSeparationSeries& s = series[k];
        QPainterPath path;
        bool open = false;
        for (std::size_t i = 0; i < s.Time.size(); ++i) {
            if (!std::isfinite(s.Log10Distance[i])) {
                open = false;
                continue;
            }
            const QPointF p(x(s.Time[i]), y(s.Log10Distance[i]));
            open ? path.lineTo(p) : path.moveTo(p);
            open = true;
        }
        painter.setPen(QPen(QColor(RedOf(s.Colour), GreenOf(s.Colour), BlueOf(s.Colour)), 1));
        painter.drawPath(path);
        if (const auto& fit = m_plot.Fits()[k]) {
            painter.setPen(QPen(Qt::white, 1.5, Qt::DashLine));
            painter.drawLine(QPointF(x(fit->Start), y(fit->Intercept + fit->Slope * fit->Start)),
                             QPointF(x(fit->End), y(fit->Intercept + fit->Slope * fit->End)));
        }
    }
}

TSeparationPlot::TSeparationPlot(QWidget* parent) : QDockWidget(QStringLiteral("Separation"), parent)
{
    setObjectName(QStringLiteral("SeparationPlot"));
    m_canvas = new TCanvas(*this);
    setWidget(m_canvas);
}

void TSeparationPlot::SetSeries(std::vector<TSeparationSeries> series)
{
    m_nothing.clear();
    m_series = std::move(series);
    m_fits.clear();
    for (const TSeparationSeries& s : m_series)
        m_fits.push_back(FitGrowthPhase(s.Time, s.Log10Distance));
    m_canvas->update();
}

void TSeparationPlot::SetLyapunovExponent(std::optional<double> exponent)
{
    m_lyapunov = exponent;
    m_canvas->update();
}

void TSeparationPlot::ShowNothing(const QString& why)
{
    m_nothing = why;
    m_series.clear();
    m_fits.clear();
    m_lyapunov.reset();
    m_canvas->update();
}

QString TSeparationPlot::Summary() const
{
    if (!m_nothing.isEmpty())
        return m_nothing;
    QString text;
    double sum = 0;
    int fitted = 0;
    for (const auto& fit : m_fits)
        if (fit) {
            sum += fit->Slope;
            ++fitted;
        }
    if (m_series.empty())
        text = QStringLiteral("Add a nearby trajectory (Ctrl+Shift+T) to see the separation grow.");
    else if (fitted == 0)
        text = QStringLiteral("No growth phase to fit.");
    else {
        // Two numbers for one quantity: the slope of the dashed line over one
        // finite stretch, and the estimate over a long run; each says which.
        const double slope = sum / fitted;
        text = QStringLiteral("Dashed line, fitted to the growth%1: λ ≈ %2 per unit time (%3 decades)")
                   .arg(fitted > 1 ? QStringLiteral(" (mean of %1)").arg(fitted) : QString(),
                        QString::number(slope * std::log(10.0), 'g', 3), QString::number(slope, 'g', 3));
    }
    text += QStringLiteral("\nLargest Lyapunov exponent, estimated over a long run with renormalisation: %1")
                .arg(m_lyapunov ? QString::number(*m_lyapunov, 'g', 3) : QStringLiteral("…"));
    return text;
}
