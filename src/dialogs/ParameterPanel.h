#pragma once

// A dock panel for exploring a system live: one row per parameter and per
// initial-point coordinate, each with a slider, an edit field and the range
// (min, max) the slider spans. Moving a slider or confirming a value with
// Enter announces the new values at once; a range takes effect when its field
// is left; a text that is not a number is
// framed in red with the reason as its tooltip and changes nothing.
//
// A row keeps its exact value until it is changed: a parameter such as 8/3 is
// not rounded to the slider's grid or to the field's digits.

#include <QDockWidget>
#include <string>
#include <utility>
#include <vector>

#include "common/NuTypes.h"

class QLineEdit;
class QSlider;
class QGridLayout;

// What a row of the panel sets: a parameter of the system, a coordinate of
// the initial point, or the offset of the section's plane.
enum class TPanelRowKind { Parameter, Coordinate, Plane };

struct TPanelValue {
    std::string Name;  // as the row's label shows it
    TNuR Value = 0;
    TPanelRowKind Kind = TPanelRowKind::Parameter;
};

class TParameterPanel : public QDockWidget {
    Q_OBJECT

public:
    static constexpr int kSliderSteps = 1000;

    explicit TParameterPanel(QWidget* parent = nullptr);
    ~TParameterPanel() override;

    // One row per value, in order. Rows whose names stay keep their ranges
    // (widened to take the value); the signal is not sent.
    void SetValues(const std::vector<TPanelValue>& values);
    const std::vector<TPanelValue>& Values() const { return m_values; }

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    QSlider& Slider(int row) const { return *m_rows[static_cast<std::size_t>(row)].Slider; }
    QLineEdit& ValueEdit(int row) const { return *m_rows[static_cast<std::size_t>(row)].Value; }
    QLineEdit& MinEdit(int row) const { return *m_rows[static_cast<std::size_t>(row)].Min; }
    QLineEdit& MaxEdit(int row) const { return *m_rows[static_cast<std::size_t>(row)].Max; }
    // The range a row's slider spans, widened to hold its value; the signal is not sent.
    void SetRange(int row, TNuR low, TNuR high);
    // Puts the focus into the first row's value field, its text selected.
    void FocusFirstField();

signals:
    // A slider moved or a field was confirmed: Values() holds the new values.
    void ValuesChanged();

private:
    struct TRow {
        QSlider* Slider = nullptr;
        QLineEdit* Value = nullptr;
        QLineEdit* Min = nullptr;
        QLineEdit* Max = nullptr;
        TNuR Low = 0;
        TNuR High = 1;
    };
    void Rebuild(const std::vector<TPanelValue>& values);
    // Deletes the rows' widgets; a field that had the focus announces nothing as it goes.
    void DeleteRows();
    void ShowRow(std::size_t row);
    void SliderMoved(std::size_t row, int position);
    void ValueEntered(std::size_t row);
    void RangeEntered(std::size_t row, QLineEdit& edited);
    // Reads a field; marks it and returns false when it is not a number.
    bool ReadField(QLineEdit& edit, const QString& name, TNuR& value);

    QWidget* m_body = nullptr;
    QGridLayout* m_grid = nullptr;
    std::vector<TRow> m_rows;
    std::vector<TPanelValue> m_values;
};

// The range a row starts with: 0 to 3·v for a positive v, 3·v to 0 for a
// negative one, v ± 10 around 0 (an initial point of 1 spans −9 to 11).
std::pair<TNuR, TNuR> DefaultPanelRange(TNuR value, bool coordinate);
