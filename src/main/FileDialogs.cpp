#include "main/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "main/SafeFileDialog.h"

namespace {

// Qt's own dialog, never reading the files it lists.
void SetUp(QFileDialog& dialog, const QString& name, QFileDialog::AcceptMode accept, QFileDialog::FileMode mode,
           const QStringList& filters)
{
    dialog.setObjectName(name);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    NeverReadFiles(dialog);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    dialog.setNameFilters(filters);
}

}  // namespace

TFileDialogs::TFileDialogs(QWidget& parent) : m_parent(parent) {}

QString TFileDialogs::AskSaveFileName(TFolderKind kind, const QString& defaultSuffix, const QStringList& filters,
                                      QString* chosenFilter)
{
    // Qt's own dialog: it works the same with or without a desktop portal. It
    // opens in our own choice of folder, never in one that Qt remembered, nor
    // in one where a save just failed or that holds the kernel's pseudo-files.
    QFileDialog dialog(&m_parent, QString(), StartFolder(kind));
    SetUp(dialog, QStringLiteral("SaveDialog"), QFileDialog::AcceptSave, QFileDialog::AnyFile, filters);
    dialog.setDefaultSuffix(defaultSuffix);
    // A name typed without an extension gets the one of the chosen filter
    // ("PNG images (*.png)" gives png), none for a filter without one.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(pattern.match(filter).captured(1)); });
    // The dialog opens on the filter of the default suffix, so that the two agree.
    const auto defaultFilter = std::find_if(filters.begin(), filters.end(), [&](const QString& filter) {
        return pattern.match(filter).captured(1) == defaultSuffix;
    });
    if (defaultFilter != filters.end())
        dialog.selectNameFilter(*defaultFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

QString TFileDialogs::AskOpenFileName(TFolderKind kind, const QStringList& filters)
{
    QFileDialog dialog(&m_parent, QString(), StartFolder(kind));
    SetUp(dialog, QStringLiteral("OpenDialog"), QFileDialog::AcceptOpen, QFileDialog::ExistingFile, filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString TFileDialogs::StartFolder(TFolderKind kind) const
{
    return SafeStartFolder({m_folders[static_cast<std::size_t>(kind)], m_lastFolder});
}

void TFileDialogs::RememberFolder(TFolderKind kind, const QString& fileName)
{
    m_lastFolder = QFileInfo(fileName).absolutePath();
    m_folders[static_cast<std::size_t>(kind)] = m_lastFolder;
}
