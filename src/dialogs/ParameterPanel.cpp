/*
 * Keeps two parallel lists, the values in m_values and their widgets and slider ranges in m_rows,
 * both indexed by row. Values come in through SetValues, which rebuilds the widgets only when the
 * row names or kinds change and otherwise widens each kept range to hold the new value. User input
 * goes out through ValuesChanged: a slider position maps linearly into [Low, High], and a value
 * confirmed with Enter is parsed and widens its range. A range field changes only the slider's
 * span. ShowRow redraws a row's three texts and its handle with the slider's signals blocked, so
 * redrawing never announces anything.
 */
#include "dialogs/ParameterPanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "controls/ParameterText.h"

namespace {

// The red frame marks a rejected text; it is cleared when the text is edited or when the row is
// redrawn.
const QString kInvalidStyle = QStringLiteral("QLineEdit { border: 2px solid red; }");

}  // namespace

// A zero value gets v ± 10 because 0 to 3·0 would be an empty span; a parameter of −2 gets −6 to
// 0.
std::pair<TNuR, TNuR> DefaultPanelRange(TNuR value, bool coordinate)
{
    if (coordinate || value == 0)
        return {value - 10, value + 10};
    return value > 0 ? std::pair<TNuR, TNuR>{0, 3 * value} : std::pair<TNuR, TNuR>{3 * value, 0};
}

TParameterPanel::TParameterPanel(QWidget* parent) : QDockWidget(QStringLiteral("Parameters"), parent)
{
    setObjectName(QStringLiteral("ParameterPanel"));
    m_body = new QWidget(this);
    auto* rows = new QVBoxLayout(m_body);
    m_grid = new QGridLayout;
    rows->addLayout(m_grid);
    rows->addStretch();  // the rows at the top, however tall the dock
    const char* headers[] = {"", "", "Value", "Min", "Max"};
    for (int column = 0; column < 5; ++column)
        m_grid->addWidget(new QLabel(QString::fromLatin1(headers[column]), m_body), 0, column);
    m_grid->setColumnStretch(1, 1);
    setWidget(m_body);
}

void TParameterPanel::SetValues(const std::vector<TPanelValue>& values)
{
    // The rows are compared pairwise by name and kind; a different count or order rebuilds every
    // row, and every row's range is lost.
    bool sameNames = values.size() == m_values.size();
    for (std::size_t i = 0; sameNames && i < values.size(); ++i)
        sameNames = values[i].Name == m_values[i].Name && values[i].Kind == m_values[i].Kind;
    if (!sameNames)
        Rebuild(values);
    // Assigned after any Rebuild, so m_rows and m_values have the same size in the loop below.
    m_values = values;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        TRow& row = m_rows[i];
        // A kept range only grows: Low 0, High 3 and a new value 5 give High 5.
        row.Low = std::min(row.Low, m_values[i].Value);
        row.High = std::max(row.High, m_values[i].Value);
        ShowRow(i);
    }
}

TParameterPanel::~TParameterPanel() { DeleteRows(); }

void TParameterPanel::DeleteRows()
{
    // A range field is read when it loses the focus, which it also does when deleted.
    for (TRow& row : m_rows)
        for (QWidget* w : std::initializer_list<QWidget*>{row.Slider, row.Value, row.Min, row.Max})
            w->blockSignals(true);
    // Every row is silenced before any widget is deleted, so no editingFinished handler runs
    // RangeEntered on m_rows while the rows are being torn down.
    for (TRow& row : m_rows)
        for (QWidget* w : std::initializer_list<QWidget*>{row.Slider, row.Value, row.Min, row.Max})
            delete w;
    m_rows.clear();
}

void TParameterPanel::Rebuild(const std::vector<TPanelValue>& values)
{
    DeleteRows();
    // The name labels are not held in TRow, so they are found by their object name; the header
    // labels have none and stay.
    for (QLabel* label : m_body->findChildren<QLabel*>(QStringLiteral("RowName")))
        delete label;
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        auto* name = new QLabel(QString::fromStdString(values[i].Name), m_body);
        name->setObjectName(QStringLiteral("RowName"));
        m_grid->addWidget(name, line, 0);
        TRow row;
        // New rows always start from the default range, whatever range their predecessors had.
        std::tie(row.Low, row.High) = DefaultPanelRange(values[i].Value, values[i].Kind == TPanelRowKind::Coordinate);
        row.Slider = new QSlider(Qt::Horizontal, m_body);
        // The slider is only an integer grid from 0 to kSliderSteps; the exact value lives in
        // m_values.
        row.Slider->setRange(0, kSliderSteps);
        row.Slider->setMinimumWidth(120);
        // Tab runs through the value fields; the sliders take the mouse and the arrow keys after a click.
        row.Slider->setFocusPolicy(Qt::ClickFocus);
        m_grid->addWidget(row.Slider, line, 1);
        const auto edit = [&](int column, int width) {
            auto* e = new QLineEdit(m_body);
            e->setMaximumWidth(width);
            m_grid->addWidget(e, line, column);
            return e;
        };
        row.Value = edit(2, 130);
        row.Min = edit(3, 70);
        row.Max = edit(4, 70);
        const QString base = QString::fromStdString(values[i].Name);
        row.Slider->setObjectName(base + QStringLiteral("Slider"));
        row.Value->setObjectName(base + QStringLiteral("Value"));
        row.Min->setObjectName(base + QStringLiteral("Min"));
        row.Max->setObjectName(base + QStringLiteral("Max"));
        // Each handler captures its row index by value and reaches the row through m_rows.
        connect(row.Slider, &QSlider::valueChanged, this, [this, i](int position) { SliderMoved(i, position); });
        connect(row.Value, &QLineEdit::returnPressed, this, [this, i] { ValueEntered(i); });
        // A range counts once its field is left, by Enter, Tab or a click on
        // the slider (the focus leaves first), so the handle and the next
        // drag always use the range shown.
        connect(row.Min, &QLineEdit::editingFinished, this, [this, i] { RangeEntered(i, *m_rows[i].Min); });
        connect(row.Max, &QLineEdit::editingFinished, this, [this, i] { RangeEntered(i, *m_rows[i].Max); });
        for (QLineEdit* e : {row.Value, row.Min, row.Max})
            connect(e, &QLineEdit::textEdited, e, [e] {
                e->setStyleSheet({});
                e->setToolTip({});
            });
        m_rows.push_back(row);
        if (previous)
            setTabOrder(previous, row.Value);
        previous = row.Value;
    }
    // Down the value fields first, then the ranges row by row.
    for (const TRow& row : m_rows) {
        // The first pass leaves previous at the last value field, so the range fields follow it in
        // the tab order.
        setTabOrder(previous, row.Min);
        setTabOrder(row.Min, row.Max);
        previous = row.Max;
    }
}

void TParameterPanel::ShowRow(std::size_t i)
{
    TRow& row = m_rows[i];
    const TNuR value = m_values[i].Value;
    row.Value->setText(ParameterToText(value));
    row.Min->setText(ParameterToText(row.Low));
    row.Max->setText(ParameterToText(row.High));
    for (QLineEdit* e : {row.Value, row.Min, row.Max})
        e->setStyleSheet({});
    const TNuR width = row.High - row.Low;
    // Low 0, High 3 and value 1.5 give position 500; a zero width gives 0 instead of a division by
    // zero.
    const TNuR position = width > 0 ? (value - row.Low) / width * kSliderSteps : 0;
    // Without the blocker, setValue would call SliderMoved and replace the exact value with a grid
    // value.
    const QSignalBlocker quiet(row.Slider);
    row.Slider->setValue(static_cast<int>(std::lround(std::clamp<TNuR>(position, 0, kSliderSteps))));
}

void TParameterPanel::SliderMoved(std::size_t i, int position)
{
    TRow& row = m_rows[i];
    // The value snaps to the grid only when the slider itself moves: Low 0, High 3 and position
    // 250 give 0.75.
    const TNuR value = row.Low + (row.High - row.Low) * position / kSliderSteps;
    m_values[i].Value = value;
    row.Value->setText(ParameterToText(value));
    row.Value->setStyleSheet({});
    emit ValuesChanged();
}

bool TParameterPanel::ReadField(QLineEdit& edit, const QString& name, TNuR& value)
{
    // The text is parsed only when it has no error; a parsed value that is not finite is rejected
    // as well.
    const QString error = ParameterTextError(name, edit.text());
    TNuR read = 0;
    if (error.isEmpty())
        read = TextToParameter(edit.text());
    if (!error.isEmpty() || !std::isfinite(read)) {
        edit.setStyleSheet(kInvalidStyle);
        edit.setToolTip(error.isEmpty() ? QStringLiteral("%1 must be a finite number.").arg(name) : error);
        return false;
    }
    value = read;
    return true;
}

void TParameterPanel::ValueEntered(std::size_t i)
{
    TRow& row = m_rows[i];
    TNuR value = 0;
    // On failure the field stays marked, the value stays, and nothing is announced.
    if (!ReadField(*row.Value, QString::fromStdString(m_values[i].Name), value))
        return;
    m_values[i].Value = value;
    // The range widens to hold the typed value, so the handle can show it.
    row.Low = std::min(row.Low, value);
    row.High = std::max(row.High, value);
    ShowRow(i);
    emit ValuesChanged();
}

void TParameterPanel::RangeEntered(std::size_t i, QLineEdit& edited)
{
    TRow& row = m_rows[i];
    const QString name = QString::fromStdString(m_values[i].Name);
    TNuR low = 0, high = 0;
    // Both fields are read whichever one was left; when Min fails, Max is not read.
    if (!ReadField(*row.Min, name + QStringLiteral(" min"), low) ||
        !ReadField(*row.Max, name + QStringLiteral(" max"), high))
        return;
    // The value must stay inside the range: with value 2, a range of 3 to 5 is refused.
    if (!(low < high) || m_values[i].Value < low || m_values[i].Value > high) {
        // Only the field that was left is marked, even when the other field's number makes the
        // range wrong.
        edited.setStyleSheet(kInvalidStyle);
        edited.setToolTip(QStringLiteral("The range of %1 must have min < max and hold its value %2.")
                           .arg(name, ParameterToText(m_values[i].Value)));
        return;
    }
    row.Low = low;
    row.High = high;
    ShowRow(i);  // the slider moves; the value stays, so nothing is recomputed
}

void TParameterPanel::SetRange(int i, TNuR low, TNuR high)
{
    TRow& row = m_rows[static_cast<std::size_t>(i)];
    const TNuR value = m_values[static_cast<std::size_t>(i)].Value;
    // The range is widened as in SetValues, and no signal is sent.
    row.Low = std::min(low, value);
    row.High = std::max(high, value);
    ShowRow(static_cast<std::size_t>(i));
}

void TParameterPanel::FocusFirstField()
{
    if (m_rows.empty())
        return;
    m_rows[0].Value->setFocus(Qt::ShortcutFocusReason);
    m_rows[0].Value->selectAll();
}
