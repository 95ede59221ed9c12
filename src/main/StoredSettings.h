#pragma once

// What the window keeps between runs, in the user's settings file: the View
// menu's switches, the ball's look and speeds, the recording dialog's output
// values, the last folder of each kind of file, and the window's place and
// panel layout. The trajectory is not kept: every start computes the same one.
//
//     TStoredSettings kept = ReadStoredSettings(UserSettingsFile());  // never fails
//     ...
//     WriteStoredSettings(UserSettingsFile(), kept);  // false: not saved
//
// Reading takes each value on its own: one that is missing, of the wrong
// kind or outside what the program's dialogs accept keeps its default, and
// the others still count. Writing goes through QSettings' INI files, which
// replace the file by renaming a finished temporary file over it, so the file
// on disk is always a whole one. Each call opens the file afresh.

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>

#include "recording/RecordingSettings.h"
#include "recording/SceneState.h"

class QMainWindow;

// The window starts with the ball hidden, the curve white and the camera still.
inline constexpr TSceneState kWindowStartScene{.Ball = false, .AutoRotate = false, .ColouredLines = false};

// Each kind of file has a folder of its own to start its dialog in.
enum class TFolderKind { Picture, DataFile, Recording, OpenPointSet };
inline constexpr std::size_t kFolderKindCount = static_cast<std::size_t>(TFolderKind::OpenPointSet) + 1;

struct TStoredSettings {
    // Only axes, light, thick and coloured lines, the ball's colour, size and
    // speed and the rotation speed are kept; the ball, the automatic rotation
    // and the ball's point start as at every start.
    TSceneState Scene = kWindowStartScene;
    bool AntiAliasing = false;
    bool LargeLabels = false;
    bool KeepInView = false;
    bool FittedSpeedScale = false;
    bool StatusBar = false;
    // Only the output values are kept (size, delay, turns, changed areas):
    // the dialog shows the window's scene as its content.
    TGIFSettings Recording;
    // Empty for a kind that has no folder yet.
    std::array<QString, kFolderKindCount> Folders;
    // The exploration files opened or saved last, newest first.
    QStringList RecentExplorations;

    bool operator==(const TStoredSettings&) const = default;
};

// $XDG_CONFIG_HOME/Vortiq/Vortiq.conf, or ~/.config/Vortiq/Vortiq.conf when
// XDG_CONFIG_HOME is unset or not an absolute path: the file QSettings uses
// for organisation and application "Vortiq". Looked up at every call, so a
// test's own XDG_CONFIG_HOME counts (Qt looks it up once per process).
QString UserSettingsFile();

// Copy only what is kept: of a scene, the axes, light, thick and coloured
// lines, the ball's colour, size and speed and the rotation speed; of a
// recording's settings, the output values. The rest of `into` stays.
void CopyKeptScene(const TSceneState& from, TSceneState& into);
void CopyKeptRecording(const TGIFSettings& from, TGIFSettings& into);

// Every value checked with the rules of the dialog that sets it; values that
// do not pass are left at their defaults and named on the standard error,
// in one line.
TStoredSettings ReadStoredSettings(const QString& fileName);
// The window's frame and docks as they were written; either one that the
// window refuses is named on the standard error. The window never starts
// full screen.
void RestoreWindowLayout(const QString& fileName, QMainWindow& window);

// Writes the values into the file, keeping the others. False, with one line
// on the standard error the first time, when they did not reach the disk (a
// folder that cannot be written): the program goes on without them.
bool WriteStoredSettings(const QString& fileName, const TStoredSettings& settings);
// Writes only the values that differ from `before` (what this window last
// wrote or read), over what is on disk now: a second window sharing the file
// keeps the values it changed itself.
bool WriteChangedSettings(const QString& fileName, const TStoredSettings& settings, const TStoredSettings& before);
bool WriteWindowLayout(const QString& fileName, const QMainWindow& window);

// Empties the file: every value back to its default.
bool ClearStoredSettings(const QString& fileName);
