#include "dialogs/PlotWindowParts.h"

#include <QBuffer>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <exception>

#include "common/FileWriter.h"
#include "controls/ParameterText.h"

void TPlotGesture::Press(QPoint point)
{
    m_pressed = point;
    m_current = point;
}

bool TPlotGesture::Move(QPoint point)
{
    m_current = point;
    return m_pressed.has_value();
}

TPlotRelease TPlotGesture::Release(QPoint point)
{
    if (!m_pressed)
        return {};
    m_current = point;
    const QPoint from = *std::exchange(m_pressed, std::nullopt);
    if ((point - from).manhattanLength() < kDragDistance)
        return {from, std::nullopt};
    return {std::nullopt, QRect(from, point).normalized()};
}

std::optional<QRect> TPlotGesture::DragRect() const
{
    if (!m_pressed || (m_current - *m_pressed).manhattanLength() < kDragDistance)
        return std::nullopt;
    return QRect(*m_pressed, m_current).normalized();
}

void TPlotGesture::DrawDragRect(QPainter& painter) const
{
    if (const std::optional<QRect> drag = DragRect()) {
        painter.save();
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*drag);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(*drag);
        painter.restore();
    }
}

std::pair<TNuR, TNuR> RoundedRange(TNuR low, TNuR high)
{
    const TNuR unit = std::pow(TNuR(10), std::floor(std::log10(high - low)) - 3);
    return {std::round(low / unit) * unit, std::round(high / unit) * unit};
}

std::pair<TNuR, TNuR> DefaultParameterRange(TNuR value)
{
    if (value == 0)
        return {-1, 1};
    const TNuR a = value / 2, b = value * 3 / 2;
    return {std::min(a, b), std::max(a, b)};
}

void FillParameterChoice(QComboBox& box, const std::vector<TSystemParameter>& parameters)
{
    box.clear();
    for (const TSystemParameter& p : parameters) {
        const QString name = QString::fromStdString(p.Name), display = QString::fromStdString(p.DisplayName);
        box.addItem(display == name ? name : QStringLiteral("%1 (%2)").arg(display, name), name);
    }
}

std::optional<TNuR> ReadNumberField(QLineEdit& edit, const QString& name, QString& error)
{
    error = ParameterTextError(name, edit.text());
    if (!error.isEmpty()) {
        edit.setFocus();
        edit.selectAll();
        return std::nullopt;
    }
    return TextToParameter(edit.text());
}

QByteArray EncodePng(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return {};
    return png;
}

QString WriteExportFile(const QString& fileName, const QByteArray& bytes)
{
    try {
        TReplacingFile file(fileName.toStdString());
        file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        file.Commit();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

QString AskExportFileName(QWidget* parent, const TAskFileName& ask, bool picture, const QString& pictureTitle,
                          const QString& dataTitle)
{
    if (ask)
        return ask(picture ? QStringLiteral("png") : QStringLiteral("csv"));
    return QFileDialog::getSaveFileName(parent, picture ? pictureTitle : dataTitle, QString(),
                                        picture ? QStringLiteral("PNG pictures (*.png)")
                                                : QStringLiteral("CSV files (*.csv)"));
}

QString ExceptionText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

void ShowWindowMessage(QLabel& message, const QString& text, bool error)
{
    message.setText(text);
    message.setStyleSheet(error ? QStringLiteral("color: #b00000") : QString());
}
