#pragma once

// The settings the window keeps between runs (StoredSettings.h): taken at
// start, written when one of them changes and, with the frame and docks,
// when the window closes; "Reset settings" brings them all back to the start.

#include <QByteArray>
#include <QSize>
#include <QString>

#include "main/StoredSettings.h"

class TExplorationFiles;
class TFileDialogs;
class TMainShell;
struct TExplorationModel;
struct TMainParts;

class TWindowSettings {
public:
    // Made once the window is complete: its size and docks now are those
    // "Reset settings" goes back to.
    TWindowSettings(TMainShell& main, TMainParts& parts, TExplorationModel& model, TFileDialogs& fileDialogs,
                    TExplorationFiles& explorationFiles);

    // Takes the settings kept in `fileName` and from now on writes every
    // change of them there (the window's KeepSettingsIn).
    void KeepSettingsIn(const QString& fileName);
    // Writes the kept settings when they differ from those last written.
    void StoreSettings();
    // The window closes: the settings, and its frame and docks.
    void StoreOnClose();
    // Settings: all back to the start, with an empty settings file.
    void aResetSettingsExecute();

private:
    TStoredSettings KeptSettings() const;
    void ApplySettings(const TStoredSettings& settings);
    void ShowSettingsNotSaved();

    TMainShell& m_main;
    TMainParts& m_parts;
    TExplorationModel& m_model;
    TFileDialogs& m_fileDialogs;
    TExplorationFiles& m_explorationFiles;  // its menu lists the recent explorations kept
    QString m_settingsFile;  // empty: nothing is kept
    TStoredSettings m_writtenSettings;
    bool m_settingsNotSavedShown = false;
    // The frame's size and the docks as the window was made, for "Reset settings".
    QSize m_startSize;
    QByteArray m_startDockState;
};
