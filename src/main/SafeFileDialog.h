#pragma once

// Save dialogs that cannot hang on special files: a folder of the kernel's
// pseudo-files (/proc, /sys, /dev) holds files that block when read, and a
// dialog that looks into files to name their types would wait forever.

#include <QString>
#include <QStringList>

class QFileDialog;

// The folder to open a file dialog in: the first of `wanted` that exists, is
// writable and lies outside the pseudo-file folders; else the working folder
// under the same rule, else the home folder.
QString SafeStartFolder(const QStringList& wanted);

// File types and icons from names and stat() alone: no file is opened.
void NeverReadFiles(QFileDialog& dialog);
