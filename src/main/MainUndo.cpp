// Undo and redo of the exploration's changes (ExplorationChange.h): every
// command and every change from the parameter panel is a step; the changes
// of one drag in the panel are one step.

#include <QUndoStack>

#include "main/ExplorationChange.h"
#include "main/MainWindow.h"

namespace {

// Panel changes further apart than this begin a new step.
constexpr qint64 kPanelStepGapMs = 1000;

}  // namespace

void TmainFrm::RecordChange(const TExploration& before, bool fromPanel)
{
    const TExploration after = Exploration();
    if (!UndoableChange(before, after))
        return;
    int mergeId = -1;
    if (fromPanel) {
        // Two ids in turn: a new step cannot merge with the one before it.
        if (!m_panelStepClock.isValid() || m_panelStepClock.elapsed() > kPanelStepGapMs)
            m_panelStepId = m_panelStepId == 1 ? 2 : 1;
        m_panelStepClock.start();
        mergeId = m_panelStepId;
    }
    const auto apply = [this](const TExploration& target) { SetExploration(WithUndoableParts(Exploration(), target)); };
    m_parts.UndoStack->push(new TExplorationChange(fromPanel ? QStringLiteral("Parameter panel") : QStringLiteral("Command"),
                                             before, after, apply, mergeId));
}

void TmainFrm::aUndoExecute()
{
    m_parts.UndoStack->undo();
    ShowValuesInPanel();
}

void TmainFrm::aRedoExecute()
{
    m_parts.UndoStack->redo();
    ShowValuesInPanel();
}
