/*
 * Builds the status bar's six left panels in a fixed order, named StatusPanel0 to StatusPanel5,
 * and floats a progress bar over panel 2 instead of laying it out. An event filter on that panel
 * moves the bar whenever the panel is resized or moved. A right-hand work group, made of a label,
 * a percent bar and a Cancel button, stays hidden until ShowWork and hides again on HideWork.
 * Cancel runs whatever callback SetCancelWork stored, if any.
 */
#include "main/MainStatusBar.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kStatusBarHeight = 19;

}  // namespace

TMainStatusBar::TMainStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    // At least the classic height, and high enough for a line of this
    // platform's status font.
    setFixedHeight(std::max(kStatusBarHeight, fontMetrics().height() + 4));
    // The progress panel keeps its width; a text panel grows past its width
    // when its text needs more room with this platform's fonts.
    const auto addPanel = [this](QWidget* panel, int index, int width) {
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(index));
        // Text panels get only a minimum width, so they can grow with their text; the progress
        // panel keeps its width exactly.
        if (qobject_cast<QLabel*>(panel))
            panel->setMinimumWidth(width);
        else
            panel->setFixedWidth(width);
        addWidget(panel);
    };
    const auto label = [this] {
        auto* panel = new QLabel(this);
        // Plain text, so status strings containing markup characters are shown literally.
        panel->setTextFormat(Qt::PlainText);
        return panel;
    };
    m_memory = label();
    addPanel(m_memory, 0, 200);
    m_recording = label();
    m_recording->setAlignment(Qt::AlignCenter);
    addPanel(m_recording, 1, 240);
    m_progressPanel = new QWidget(this);
    // The filter goes on before the panel joins the layout, so its first placement already
    // positions the bar.
    m_progressPanel->installEventFilter(this);
    addPanel(m_progressPanel, 2, 200);
    m_hint = label();
    addPanel(m_hint, 3, 50);
    // The system's name takes only the room it needs, so the four classic
    // panels keep theirs at the window's start width.
    m_system = label();
    // A minimum width of 0 lets the system panel shrink to its text, or to nothing when it is
    // empty.
    addPanel(m_system, 4, 0);
    m_density = label();
    addPanel(m_density, 5, 220);
    m_density->hide();
    m_memory->setText(QStringLiteral("Memory usage:"));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // Only a provisional size; StatusBar1DrawPanel later gives the bar the panel's geometry.
    m_progress->resize(150, 17);
    m_progress->setValue(0);
    m_progress->hide();

    m_work = label();
    m_work->setObjectName(QStringLiteral("WorkPanel"));
    m_workProgress = new QProgressBar(this);
    m_workProgress->setObjectName(QStringLiteral("WorkProgress"));
    m_workProgress->setRange(0, 100);
    m_workProgress->setFixedWidth(120);
    m_cancelButton = new QToolButton(this);
    m_cancelButton->setObjectName(QStringLiteral("CancelWork"));
    m_cancelButton->setText(QStringLiteral("Cancel"));
    m_cancelButton->setToolTip(QStringLiteral("Stop the computation and keep the curve shown"));
    connect(m_cancelButton, &QToolButton::clicked, this, [this] {
        // The check is needed because calling an empty std::function throws.
        if (m_cancelWork)
            m_cancelWork();
    });
    for (QWidget* part : {static_cast<QWidget*>(m_work), static_cast<QWidget*>(m_workProgress),
                          static_cast<QWidget*>(m_cancelButton)}) {
        // Permanent widgets sit at the right end, and QStatusBar does not hide them behind
        // temporary messages.
        addPermanentWidget(part);
        part->hide();
    }
}

void TMainStatusBar::ShowWork(const QString& what, double fraction)
{
    m_work->setText(what);
    SetWorkProgress(fraction);
    m_work->show();
    m_workProgress->show();
    m_cancelButton->show();
}

void TMainStatusBar::SetWorkProgress(double fraction)
{
    // For example, 0.456 becomes 45.6 and rounds to 46, -0.2 clamps to 0, and 1.7 clamps to 100.
    m_workProgress->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 100)));
}

void TMainStatusBar::HideWork()
{
    m_work->hide();
    m_workProgress->hide();
    m_cancelButton->hide();
}

bool TMainStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_progressPanel && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        StatusBar1DrawPanel();
    return QStatusBar::eventFilter(watched, event);
}

void TMainStatusBar::StatusBar1DrawPanel()
{
    m_progress->setGeometry(m_progressPanel->geometry());
    // The bar and the panel are both children of the status bar, so raising keeps the bar drawn on
    // top of the panel.
    m_progress->raise();
}
