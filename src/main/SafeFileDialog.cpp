/*
 * Chooses where a file dialog starts and keeps dialogs from opening files to name them.
 * SafeStartFolder tries each wanted folder in turn through Usable, which refuses empty, missing or
 * unwritable folders and any under /proc, /sys or /dev; NeverReadFiles gives every dialog one
 * shared provider that names types and icons from file info and extension alone.
 */
#include "main/SafeFileDialog.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

bool InPseudoFileFolder(const QString& folder)
{
    // The canonical path resolves links, so a link into /proc counts as inside; a missing folder
    // gives an empty path, which matches no root.
    const QString path = QFileInfo(folder).canonicalFilePath();
    for (const char* root : {"/proc", "/sys", "/dev"}) {
        const QString pseudo = QString::fromLatin1(root);
        // The slash keeps "/devices" from matching "/dev".
        if (path == pseudo || path.startsWith(pseudo + u'/'))
            return true;
    }
    return false;
}

bool Usable(const QString& folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable() && !InPseudoFileFolder(folder);
}

class TNameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        return QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        if (!info.isFile())
            return QStringLiteral("Special file");
        // MatchExtension looks only at the name.
        return m_types.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    QMimeDatabase m_types;
};

}  // namespace

QString SafeStartFolder(const QStringList& wanted)
{
    for (const QString& folder : wanted)
        if (Usable(folder))
            return folder;
    if (Usable(QDir::currentPath()))
        return QDir::currentPath();
    // The home folder is the last resort and is not checked.
    return QDir::homePath();
}

void NeverReadFiles(QFileDialog& dialog)
{
    // Shared by every dialog: the provider is not a QObject and must outlive
    // each dialog's file model.
    static TNameOnlyIconProvider provider;
    dialog.setIconProvider(&provider);
}
