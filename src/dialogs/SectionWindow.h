#pragma once

// The Poincaré section in the window: a plane (x, y or z = value, or
// a·x + b·y + c·z = d) and the direction of the crossings kept; the
// exploration's trajectory crosses it on a worker thread (the newest request
// wins, so the offset can be dragged) and the crossings are plotted in the
// plane's own coordinates.
//
//   TSectionWindow section(mainWindow);
//   section.SetExtent(low, high);        // what the offset's slider spans
//   section.SetRequest(request);         // computes; again on every change
//   connect(&section, &TSectionWindow::SectionChanged, ...);   // crossings, plane or visibility
//
// The crossings are those of `vortiq --poincare` for the same request: from
// the initial point, no transient, for the request's steps times its step,
// with the analyses' accurate integration. The exports are the picture of the
// plot (PNG) and the crossings as rows t,x,y,z (CSV, 21 digits).

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/PoincareSection.h"
#include "session/BackgroundExecutor.h"
#include "simulation/Trajectory.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class TPointPlot;

class TSectionWindow : public QWidget {
    Q_OBJECT

public:
    explicit TSectionWindow(QWidget* parent = nullptr);
    // Cancels the computation and waits for its thread.
    ~TSectionWindow() override;

    // The exploration whose trajectory crosses the plane; computes the section.
    void SetRequest(const TTrajectoryRequest& request);
    // The box the trajectory fills: the offset's slider spans the plane's
    // offsets that cut it.
    void SetExtent(const TState& low, const TState& high);

    // Reads the fields and starts computing, cancelling a computation under
    // way; a wrong field is named in Message() and nothing starts.
    bool Compute();
    bool Computing() const { return m_executor.Busy(); }

    // The section shown: its plane and crossings (empty before the first result).
    const TPlane& Plane() const { return m_plane; }
    const std::vector<TCrossing>& Crossings() const { return m_crossings; }
    bool HasSection() const { return m_hasSection; }
    QString Message() const;

    bool ExportPicture(const QString& fileName);
    bool ExportCsv(const QString& fileName);
    // Asks for the file name of an export ("png" or "csv"); empty: cancelled.
    // A file dialog unless given.
    void SetAskFileName(std::function<QString(const QString& suffix)> ask) { m_askFileName = std::move(ask); }

    // x, y, z or a general plane (index 0 to 3).
    QComboBox& PlaneKind() const { return *m_planeKind; }
    QLineEdit& NormalA() const { return *m_a; }
    QLineEdit& NormalB() const { return *m_b; }
    QLineEdit& NormalC() const { return *m_c; }
    QDoubleSpinBox& Offset() const { return *m_offset; }
    // The offsets of the current plane's normal that cut the extent.
    std::pair<double, double> OffsetRange() const;
    QSlider& OffsetSlider() const { return *m_slider; }
    // Up, down or both (TCrossingDirection as data).
    QComboBox& Direction() const { return *m_direction; }
    TPointPlot& Plot() const { return *m_plot; }
    QLabel& ReadOut() const { return *m_readOut; }

signals:
    // The crossings or plane shown changed, or the window was shown or hidden.
    void SectionChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Closing the window cancels its work.
    void closeEvent(QCloseEvent* event) override;

private:
    // The normal of the fields: an axis, or a, b, c; none when they are not numbers or all 0.
    std::optional<TState> NormalOfFields() const;
    // The plane of the fields; names the field that is wrong.
    bool ReadPlane(TPlane& plane);
    void Show(const TPlane& plane, TSectionResult result, TNuR time);
    void ShowMessage(const QString& text, bool error);
    void UpdateControls();
    // The slider's place for the offset in the spin box, without recomputing.
    void PlaceSlider();
    void AskAndExport(bool picture);
    bool WriteFile(const QString& fileName, const QByteArray& bytes);

    TTrajectoryRequest m_request;
    bool m_haveRequest = false;
    TState m_low{-1, -1, -1}, m_high{1, 1, 1};
    TPlane m_plane;
    std::vector<TCrossing> m_crossings;
    bool m_hasSection = false;
    TBackgroundExecutor m_executor;
    std::function<QString(const QString&)> m_askFileName;

    QComboBox* m_planeKind = nullptr;
    QLineEdit* m_a = nullptr;
    QLineEdit* m_b = nullptr;
    QLineEdit* m_c = nullptr;
    QWidget* m_normal = nullptr;
    QDoubleSpinBox* m_offset = nullptr;
    QSlider* m_slider = nullptr;
    QComboBox* m_direction = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_readOut = nullptr;
    QPushButton* m_pictureButton = nullptr;
    QPushButton* m_csvButton = nullptr;
    TPointPlot* m_plot = nullptr;
};
