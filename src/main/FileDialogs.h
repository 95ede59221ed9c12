#pragma once

// The window's file dialogs and the folders they open in: each kind of file
// (pictures, data files, recordings, opened point sets) starts its dialog in
// the folder last used for it, kept in the settings between runs.
//
//   TFileDialogs dialogs(window);
//   const QString name = dialogs.AskSaveFileName(TFolderKind::Picture, "bmp", {"Windows Bitmaps (*.bmp)"});
//   if (!name.isEmpty() && Save(name))
//       dialogs.RememberFolder(TFolderKind::Picture, name);

#include <QString>
#include <QStringList>
#include <array>

#include "main/StoredSettings.h"

class QWidget;

class TFileDialogs {
public:
    // The dialogs are modal to `parent`.
    explicit TFileDialogs(QWidget& parent);

    // The name to save a file of this kind under, empty when the user
    // cancels. `chosenFilter`, when given, receives the filter chosen.
    QString AskSaveFileName(TFolderKind kind, const QString& defaultSuffix, const QStringList& filters,
                            QString* chosenFilter = nullptr);
    // An existing file of this kind to open, empty when the user cancels.
    QString AskOpenFileName(TFolderKind kind, const QStringList& filters);
    // Where a dialog for this kind of file opens: its kind's last folder, else
    // the last folder of any kind in this run, else the working folder.
    QString StartFolder(TFolderKind kind) const;
    // The next dialog of this kind opens in the folder of `fileName`: called
    // once a file was saved there or chosen to be opened, never where a save failed.
    void RememberFolder(TFolderKind kind, const QString& fileName);

    // Each kind's last folder, as the settings keep them.
    const std::array<QString, kFolderKindCount>& Folders() const { return m_folders; }
    void SetFolders(const std::array<QString, kFolderKindCount>& folders) { m_folders = folders; }
    // "Reset settings": no folder of this run is used any more either.
    void ForgetLastFolder() { m_lastFolder.clear(); }

private:
    QWidget& m_parent;
    std::array<QString, kFolderKindCount> m_folders;
    QString m_lastFolder;
};
