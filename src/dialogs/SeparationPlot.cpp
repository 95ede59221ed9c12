#include "dialogs/SeparationPlot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

std::optional<TGrowthFit> FitGrowthPhase(const std::vector<double>& time, const std::vector<double>& log10Distance)
{
    const std::size_t n = std::min(time.size(), log10Distance.size());
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(log10Distance[i]))
            largest = std::max(largest, log10Distance[i]);
    if (!std::isfinite(largest))
        return std::nullopt;
    std::size_t end = 0;
    while (end < n && !(log10Distance[end] >= largest - 1))
        ++end;
    std::size_t lowest = 0;
    for (std::size_t i = 0; i < end; ++i)
        if (std::isfinite(log10Distance[i]) &&
            (!std::isfinite(log10Distance[lowest]) || log10Distance[i] < log10Distance[lowest]))
            lowest = i;
    // The separation often lingers near its start before it grows: the fit
    // begins where it last leaves the decade above its lowest value.
    std::size_t begin = lowest;
    for (std::size_t i = lowest; i < end; ++i)
        if (std::isfinite(log10Distance[i]) && log10Distance[i] <= log10Distance[lowest] + 1)
            begin = i;
    // Least squares over begin … end.
    double count = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (std::size_t i = begin; i <= end && i < n; ++i) {
        if (!std::isfinite(log10Distance[i]))
            continue;
        count += 1;
        st += time[i];
        sy += log10Distance[i];
        stt += time[i] * time[i];
        sty += time[i] * log10Distance[i];
    }
    const double denominator = count * stt - st * st;
    if (count < 10 || !(denominator > 0))
        return std::nullopt;
    TGrowthFit fit;
    fit.Start = time[begin];
    fit.End = time[std::min(end, n - 1)];
    fit.Slope = (count * sty - st * sy) / denominator;
    fit.Intercept = (sy - fit.Slope * st) / count;
    return fit;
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
    const QStringList lines = m_plot.Summary().split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(6, 2 + i * line + painter.fontMetrics().ascent(),
                         painter.fontMetrics().elidedText(lines[i], Qt::ElideRight, width() - 12));
    const auto& series = m_plot.Series();
    double t0 = std::numeric_limits<double>::infinity(), t1 = -t0, y0 = t0, y1 = -t0;
    for (const TSeparationSeries& s : series)
        for (std::size_t i = 0; i < s.Time.size(); ++i) {
            if (!std::isfinite(s.Log10Distance[i]))
                continue;
            t0 = std::min(t0, s.Time[i]);
            t1 = std::max(t1, s.Time[i]);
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
    painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), 18), Qt::AlignRight,
                     QString::number(t1, 'g', 4));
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

QString TSeparationPlot::Summary() const
{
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
        const double slope = sum / fitted;
        text = QStringLiteral("Growth: %1 decades per unit time, λ ≈ %2")
                   .arg(QString::number(slope, 'g', 3), QString::number(slope * std::log(10.0), 'g', 3));
    }
    text += QStringLiteral("\nLargest Lyapunov exponent: %1")
                .arg(m_lyapunov ? QString::number(*m_lyapunov, 'g', 3) : QStringLiteral("…"));
    return text;
}
