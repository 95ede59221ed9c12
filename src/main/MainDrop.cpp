// Files dropped on the window: an exploration document is opened as by
// "Open exploration...", a point set as by "Open point set...".

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "main/ExplorationFiles.h"
#include "main/ImageCommands.h"
#include "main/MainWindow.h"
#include "main/RecordingSession.h"
#include "main/VortiqApplication.h"

namespace {

// The one local file a drop carries when it is one this window opens, else empty.
QString DroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return {};
    const QString fileName = data->urls().constFirst().toLocalFile();
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QStringLiteral("vortiq") || suffix == QStringLiteral("nrd") || suffix == QStringLiteral("csv")
               ? fileName
               : QString();
}

}  // namespace

void TmainFrm::dragEnterEvent(QDragEnterEvent* event)
{
    // A recording keeps the curve it started with.
    if (!m_parts.Recording->Recording() && !DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TmainFrm::dropEvent(QDropEvent* event)
{
    const QString fileName = DroppedFile(event->mimeData());
    if (m_parts.Recording->Recording() || fileName.isEmpty())
        return;
    event->acceptProposedAction();
    try {
        if (QFileInfo(fileName).suffix().compare(QStringLiteral("vortiq"), Qt::CaseInsensitive) == 0) {
            if (m_parts.ExplorationFiles->AskToKeepChanges())
                m_parts.ExplorationFiles->OpenExploration(fileName);
        } else {
            m_parts.ImageCommands->OpenPointSet(fileName);
        }
    } catch (const std::exception& error) {
        ShowErrorBox(this, ErrorText(error));
    }
    UpdateActions();
}
