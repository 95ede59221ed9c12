#pragma once

// The parameter map in the window: two parameters of the system shown, their
// ranges and resolution and a measure; the map fills in on a worker thread
// (every eighth cell of every eighth row first, then whole rows, every
// eighth, then the rows between, so the whole picture shows early and
// sharpens), while the window goes on answering.
//
//   TParameterMapWindow map(mainWindow);
//   map.SetRequest(request);                  // the exploration shown: the cross, the defaults
//   connect(&map, &TParameterMapWindow::CellChosen, ...);   // a click on a cell
//   map.Compute();                            // from the fields; Cancel() stops it
//
// Hovering shows the cell's two parameter values and its value; a click on a
// cell announces its values; a dragged rectangle becomes the new ranges and
// is computed. The exports are the command line's (MapPicture, MapCsv).

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/ParameterMap.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

class TParameterMapWindow : public QWidget {
    Q_OBJECT

public:
    explicit TParameterMapWindow(QWidget* parent = nullptr);
    // Cancels a computation and waits for its threads.
    ~TParameterMapWindow() override;

    // The exploration shown: the parameters offered, the cross, the start
    // ranges (when the system changes: 0.5× to 1.5× each value, its value
    // inside). A computation under way keeps the request it started with.
    void SetRequest(const TTrajectoryRequest& request);

    // Puts a map's settings in the fields (after SetRequest, whose system
    // has both parameters); the values are kept exactly as given while the
    // fields show them. False, with Message() saying why, when the system
    // lacks a parameter or the measure is not one the window offers.
    bool ShowSettings(const TParameterMapSettings& settings);

    // Reads the fields and starts computing (a computation under way is
    // cancelled first); a field that is wrong is named in Message() and
    // nothing changes. Returns whether it started.
    bool Compute();
    void Cancel();
    bool Computing() const { return m_job != nullptr; }
    // Takes over what the worker finished since the last call (the window's
    // timer calls it); when the worker ended, ends the computation.
    void TakeFinishedCells();

    // The map shown: its settings, and the cells done so far (Done).
    const TParameterMap& Map() const { return m_map; }
    bool HasMap() const { return m_map.Cells() > 0; }
    // The last error or note, empty when there is none.
    QString Message() const;
    // What the hover shows for cell (i, j): both values and the cell's.
    QString CellText(int i, int j) const;
    QString ReadOut() const;

    // The cell under a point of the canvas, or none outside the map.
    std::optional<std::pair<int, int>> CellAt(QPoint point) const;
    // Announces cell (i, j)'s parameter values (as a click does).
    void ChooseCell(int i, int j);
    // The ranges of the rectangle between two canvas points (as a drag does);
    // computes them. False when the rectangle is empty.
    bool ZoomTo(QPoint from, QPoint to);

    bool ExportPicture(const QString& fileName);
    bool ExportCsv(const QString& fileName);
    // Asks for the file name of an export ("png" or "csv"); empty: cancelled.
    // A file dialog unless given.
    void SetAskFileName(std::function<QString(const QString& suffix)> ask) { m_askFileName = std::move(ask); }

    QComboBox& AcrossParameter() const { return *m_acrossName; }
    QComboBox& UpParameter() const { return *m_upName; }
    QLineEdit& AcrossFrom() const { return *m_acrossFrom; }
    QLineEdit& AcrossTo() const { return *m_acrossTo; }
    QLineEdit& UpFrom() const { return *m_upFrom; }
    QLineEdit& UpTo() const { return *m_upTo; }
    QSpinBox& AcrossCount() const { return *m_acrossCount; }
    QSpinBox& UpCount() const { return *m_upCount; }
    QComboBox& Measure() const { return *m_measure; }
    QLineEdit& Transient() const { return *m_transient; }
    QLineEdit& RecordTime() const { return *m_recordTime; }
    QWidget& Canvas() const;
    QPushButton& ComputeButton() const { return *m_computeButton; }
    QPushButton& CancelButton() const { return *m_cancelButton; }

signals:
    // A cell was clicked: set these two parameters in the exploration.
    void CellChosen(const std::string& across, TNuR acrossValue, const std::string& up, TNuR upValue);

protected:
    // Closing the window cancels its work.
    void closeEvent(QCloseEvent* event) override;

private:
    class TCanvas;
    struct TJob;

    void FillParameters(const std::vector<TSystemParameter>& parameters);
    // The exploration's value of a parameter, when its system has it.
    std::optional<TNuR> CurrentValue(const std::string& name) const;
    void ShowMessage(const QString& text, bool error);
    void EndJob();
    void UpdateControls();
    void AskAndExport(bool picture);
    // Reads the fields into settings; names the field that is wrong.
    bool ReadSettings(TParameterMapSettings& settings);

    TTrajectoryRequest m_request;
    bool m_haveRequest = false;
    std::vector<std::string> m_parameterNames;  // of m_request's system, for the combo boxes
    std::vector<std::pair<std::string, TNuR>> m_current;  // its parameters' values
    TParameterMap m_map;                        // shown: only Done cells are read
    std::unique_ptr<TJob> m_job;
    std::function<QString(const QString&)> m_askFileName;

    QComboBox* m_acrossName = nullptr;
    QComboBox* m_upName = nullptr;
    QLineEdit* m_acrossFrom = nullptr;
    QLineEdit* m_acrossTo = nullptr;
    QLineEdit* m_upFrom = nullptr;
    QLineEdit* m_upTo = nullptr;
    QSpinBox* m_acrossCount = nullptr;
    QSpinBox* m_upCount = nullptr;
    QComboBox* m_measure = nullptr;
    QLineEdit* m_transient = nullptr;
    QLineEdit* m_recordTime = nullptr;
    QPushButton* m_computeButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_pictureButton = nullptr;
    QPushButton* m_csvButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_readOut = nullptr;
    QLabel* m_message = nullptr;
    TCanvas* m_canvas = nullptr;
    QTimer* m_poll = nullptr;
    bool m_messageIsError = false;
    // The coordinate of the period (−1: the system's natural one); set only
    // by ShowSettings, back to −1 when the system changes.
    int m_coordinate = -1;
    // A field's value as ShowSettings gave it, used while the field still
    // shows its text: the text has fifteen digits, the value 80 bits.
    std::vector<std::pair<const QLineEdit*, TNuR>> m_exactValues;
};
