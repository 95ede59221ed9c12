#pragma once

// Explorations as documents: the Image menu's "Open exploration...", "Save
// exploration", "Save exploration as..." and recent files, and the question
// before an exploration with unsaved changes is closed. The window gives the
// exploration as one value (TMainShell::Exploration) and takes one over
// (TMainShell::SetExploration); the model's document says which file it
// belongs to and whether it changed since.

#include <QString>

class TFileDialogs;
class TMainShell;
struct TExplorationModel;
struct TMainParts;

class TExplorationFiles {
public:
    // Made once the window's menu is built: puts the recent explorations
    // after "Save exploration as..." in the Image menu.
    TExplorationFiles(TMainShell& main, TMainParts& parts, TExplorationModel& model, TFileDialogs& fileDialogs);

    void aOpenExplorationExecute();
    void aSaveExplorationExecute();
    void aSaveExplorationAsExecute();
    // Reads the file and shows its exploration; raises EInOutError or
    // EExplorationFileError and keeps everything as it was.
    void OpenExploration(const QString& fileName);
    // Before the exploration is replaced or the window closes: false when the
    // user cancels (or a save that was asked for failed).
    bool AskToKeepChanges();
    // The recent-explorations menu as the document lists them.
    void ShowRecentExplorations();

private:
    bool SaveExplorationTo(const QString& fileName);

    TMainShell& m_main;
    TMainParts& m_parts;
    TExplorationModel& m_model;
    TFileDialogs& m_fileDialogs;
};
