#include "main/ExplorationFiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "main/FileDialogs.h"
#include "main/MainStatusBar.h"
#include "main/MainShell.h"
#include "main/RecordingSession.h"
#include "main/WindowSettings.h"
#include "main/VortiqApplication.h"
#include "session/ExplorationFile.h"

namespace {

const QStringList& ExplorationFilters()
{
    static const QStringList filters = {QStringLiteral("Vortiq explorations (*.vortiq)")};
    return filters;
}

}  // namespace

TExplorationFiles::TExplorationFiles(TMainShell& main, TMainParts& parts, TExplorationModel& model,
                                     TFileDialogs& fileDialogs)
    : m_main(main), m_parts(parts), m_model(model), m_fileDialogs(fileDialogs)
{
    // The recent explorations follow "Save exploration as..." in the Image menu.
    QAction& saveAs = (*m_parts.Actions)[TMainAction::SaveExplorationAs];
    if (auto* image = m_main.menuBar()->findChild<QMenu*>(QStringLiteral("menuImage"))) {
        const QList<QAction*> items = image->actions();
        const qsizetype at = items.indexOf(&saveAs);
        m_parts.RecentMenu = new QMenu(QStringLiteral("Recen&t explorations"), image);
        m_parts.RecentMenu->setObjectName(QStringLiteral("menuRecentExplorations"));
        m_parts.RecentMenu->menuAction()->setObjectName(QStringLiteral("aRecentExplorations"));
        image->insertMenu(at + 1 < items.size() ? items[at + 1] : nullptr, m_parts.RecentMenu);
        ShowRecentExplorations();
    }
}

void TExplorationFiles::OpenExploration(const QString& fileName)
{
    // Read and checked whole before anything changes: a damaged file leaves
    // the exploration shown as it was.
    const TExplorationFile file = LoadExplorationFile(fileName);
    m_main.SetExploration(file.Exploration);
    m_model.Document.Opened(fileName, m_main.Exploration());
    m_fileDialogs.RememberFolder(TFolderKind::DataFile, fileName);
    ShowRecentExplorations();
    if (!m_parts.Recording->Recording())
        m_main.ShowIdleCaption();
    if (!file.Notes.empty())
        m_parts.StatusBar->showMessage(QString::fromStdString(file.Notes.front()) +
                                           (file.Notes.size() > 1
                                                ? QStringLiteral(" (and %1 more)").arg(file.Notes.size() - 1)
                                                : QString()),
                                       20000);
}

void TExplorationFiles::aOpenExplorationExecute()
{
    const QString fileName = m_fileDialogs.AskOpenFileName(TFolderKind::DataFile, ExplorationFilters());
    if (fileName.isEmpty())
        return;
    if (!AskToKeepChanges())
        return;
    OpenExploration(fileName);
}

bool TExplorationFiles::SaveExplorationTo(const QString& fileName)
{
    const TExploration now = m_main.Exploration();
    SaveExplorationFile(now, fileName);
    m_model.Document.Opened(fileName, now);
    m_fileDialogs.RememberFolder(TFolderKind::DataFile, fileName);
    ShowRecentExplorations();
    if (!m_parts.Recording->Recording())
        m_main.ShowIdleCaption();
    return true;
}

void TExplorationFiles::aSaveExplorationExecute()
{
    if (!m_model.Document.HasName()) {
        aSaveExplorationAsExecute();
        return;
    }
    SaveExplorationTo(m_model.Document.FileName());
}

void TExplorationFiles::aSaveExplorationAsExecute()
{
    const QString fileName =
        m_fileDialogs.AskSaveFileName(TFolderKind::DataFile, QStringLiteral("vortiq"), ExplorationFilters());
    if (!fileName.isEmpty())
        SaveExplorationTo(fileName);
}

bool TExplorationFiles::AskToKeepChanges()
{
    if (!m_model.Document.IsModified(m_main.Exploration()))
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vortiq"),
                    QStringLiteral("Save the changes to %1?").arg(QFileInfo(m_model.Document.FileName()).fileName()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &m_main);
    box.setObjectName(QStringLiteral("SaveChangesQuestion"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        try {
            return SaveExplorationTo(m_model.Document.FileName());
        } catch (const std::exception& error) {
            ShowErrorBox(&m_main, ErrorText(error));
            return false;
        }
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void TExplorationFiles::ShowRecentExplorations()
{
    if (!m_parts.RecentMenu)
        return;
    m_parts.RecentMenu->clear();
    for (const QString& file : m_model.Document.Recent()) {
        QAction* action = m_parts.RecentMenu->addAction(QDir::toNativeSeparators(file));
        QObject::connect(action, &QAction::triggered, &m_main, [this, file] {
            try {
                if (AskToKeepChanges())
                    OpenExploration(file);
            } catch (const std::exception& error) {
                // A file that is gone or damaged leaves the list.
                m_model.Document.Forget(file);
                ShowRecentExplorations();
                ShowErrorBox(&m_main, ErrorText(error));
            }
            m_parts.Settings->StoreSettings();
            m_main.UpdateActions();
        });
    }
    m_parts.RecentMenu->setEnabled(!m_model.Document.Recent().isEmpty());
}
