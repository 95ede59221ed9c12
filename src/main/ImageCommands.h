#pragma once

// The "Image" menu's pictures and point sets: the view as shown (to a file or
// the clipboard), the view rendered at a chosen size, the point set as a data
// file, and a data or CSV file opened as the curve in place of the computed
// trajectory (TMainShell::ShowOpenedPointSet shows it).

#include <QString>

class TFileDialogs;
class TMainShell;
struct TExplorationModel;
struct TMainParts;

class TImageCommands {
public:
    TImageCommands(TMainShell& main, TMainParts& parts, TExplorationModel& model, TFileDialogs& fileDialogs);

    void aSaveExecute();
    void aCopyPictureExecute();
    void aExportAsBitmapExecute();
    void aNRDExecute();
    void aOpenPointSetExecute();
    // Reads a point-set file (in the background when it is large) and shows it.
    void OpenPointSet(const QString& fileName);

private:
    TMainShell& m_main;
    TMainParts& m_parts;
    TExplorationModel& m_model;
    TFileDialogs& m_fileDialogs;
};
