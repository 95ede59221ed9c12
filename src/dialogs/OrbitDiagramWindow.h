#pragma once

// The orbit diagram in the window: a parameter of the exploration's system
// swept over a range, the diagram computed off the window's thread by a
// TBackgroundExecutor (progress bar, Cancel; a new Compute cancels the one
// under way) and drawn as its values finish, as the picture --export draws.
//
//   TOrbitDiagramWindow orbit(mainWindow);
//   orbit.SetRequest(request);          // the exploration: parameters, defaults, its value marked
//   connect(&orbit, &TOrbitDiagramWindow::ParameterChosen, ...);   // a click on the plot
//   orbit.Compute();                    // from the fields
//
// A click picks the computed parameter value nearest to it; a dragged
// rectangle becomes the new parameter range (computed) and value range.
// The exports are the command line's (OrbitDiagramPicture, OrbitDiagramCsv).
// With "Largest exponent" checked each value also measures λ₁ over the
// exponent time, drawn under the diagram on the same parameter axis.

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/OrbitDiagram.h"
#include "dialogs/PlotPicture.h"
#include "session/BackgroundExecutor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class TOrbitDiagramWindow : public QWidget {
    Q_OBJECT

public:
    explicit TOrbitDiagramWindow(QWidget* parent = nullptr);
    ~TOrbitDiagramWindow() override;

    // The exploration shown: its parameters offered, its value of the swept
    // parameter marked; a new system also resets the range (0.5× to 1.5× of
    // the first parameter) and the coordinate (the system's natural one).
    // A computation under way keeps the request it started with.
    void SetRequest(const TTrajectoryRequest& request);

    // Reads the fields and starts computing; a field that is wrong is named
    // in Message() and nothing changes. Returns whether it started.
    bool Compute();
    // Stops the computation; the values finished so far stay shown.
    void Cancel();
    bool Computing() const { return m_executor.Busy(); }
    // Waits for the computation under way and shows it (for tests and scripts).
    void WaitForDiagram() { m_executor.Wait(); }

    // A diagram is shown: complete, or the values finished so far.
    bool HasDiagram() const { return m_hasDiagram; }
    bool Complete() const { return m_complete; }
    const TOrbitDiagram& Diagram() const { return m_diagram; }
    const TOrbitDiagramSettings& Settings() const { return m_settings; }
    // The value axis shown: the diagram's range, or the one zoomed to.
    TPlotAxis ValueAxis() const;
    QString Message() const;
    QString ReadOut() const;

    // The density's rectangle on the canvas (OrbitDiagramArea of the canvas's size).
    QRect Plot() const;
    // The computed parameter value nearest to a point of the plot.
    std::optional<TNuR> ParameterAt(QPoint point) const;
    // Announces that value (as a click does).
    void ChooseParameter(TNuR value);
    // The rectangle between two canvas points becomes the parameter range
    // (computed) and the value range shown. False when it is empty.
    bool ZoomTo(QPoint from, QPoint to);

    bool ExportPicture(const QString& fileName);
    bool ExportCsv(const QString& fileName);
    // Asks for the file name of an export ("png" or "csv"); empty: cancelled.
    void SetAskFileName(std::function<QString(const QString& suffix)> ask) { m_askFileName = std::move(ask); }

    QComboBox& Parameter() const { return *m_parameter; }
    QLineEdit& From() const { return *m_from; }
    QLineEdit& To() const { return *m_to; }
    QSpinBox& Count() const { return *m_count; }
    QLineEdit& Transient() const { return *m_transient; }
    QLineEdit& RecordTime() const { return *m_recordTime; }
    QComboBox& Coordinate() const { return *m_coordinate; }
    QCheckBox& ContinueFromPrevious() const { return *m_continue; }
    QCheckBox& LargestExponent() const { return *m_largestExponent; }
    QLineEdit& ExponentTime() const { return *m_exponentTime; }
    QWidget& Canvas() const;
    QProgressBar& Progress() const { return *m_progress; }
    QPushButton& ComputeButton() const { return *m_computeButton; }
    QPushButton& CancelButton() const { return *m_cancelButton; }

signals:
    // A parameter value was clicked: set it in the exploration.
    void ParameterChosen(const std::string& name, TNuR value);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class TCanvas;
    struct TFinishedColumns;

    bool ReadSettings(TOrbitDiagramSettings& settings);
    // Shows the values the worker finished since the last call.
    void TakeFinishedColumns();
    void ShowDiagram(TOrbitDiagram diagram);
    void ShowMessage(const QString& text, bool error);
    void UpdateControls();
    void AskAndExport(bool picture);
    // The exploration's value of the swept parameter.
    std::optional<TNuR> CurrentValue() const;

    TTrajectoryRequest m_request;
    std::vector<TSystemParameter> m_parameters;  // of m_request's system
    std::string m_systemKey;                     // its name and equations: a change resets the fields
    TOrbitDiagram m_diagram;
    TOrbitDiagramSettings m_settings;            // m_diagram's
    bool m_hasDiagram = false;
    bool m_complete = false;
    std::optional<TPlotAxis> m_zoomedValues;     // the value range dragged to, for the next diagram
    std::optional<TPlotAxis> m_shownValues;      // the value range of the diagram shown
    // The computation under way: its settings and value range, and where its
    // worker leaves the values it finished.
    TOrbitDiagramSettings m_pendingSettings;
    std::optional<TPlotAxis> m_pendingValues;
    std::shared_ptr<TFinishedColumns> m_finished;
    bool m_pendingShown = false;
    TBackgroundExecutor m_executor;
    std::function<QString(const QString&)> m_askFileName;

    QComboBox* m_parameter = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QSpinBox* m_count = nullptr;
    QLineEdit* m_transient = nullptr;
    QLineEdit* m_recordTime = nullptr;
    QComboBox* m_coordinate = nullptr;
    QCheckBox* m_continue = nullptr;
    QCheckBox* m_largestExponent = nullptr;
    QLineEdit* m_exponentTime = nullptr;
    QPushButton* m_computeButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_pictureButton = nullptr;
    QPushButton* m_csvButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_readOut = nullptr;
    QLabel* m_message = nullptr;
    TCanvas* m_canvas = nullptr;
};
