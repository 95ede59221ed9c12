#pragma once

// Save dialogs that cannot hang on special files: a folder of the kernel's
// pseudo-files (/proc, /sys, /dev) holds files that block when read, and a
// dialog that looks into files to name their types would wait forever.

#include <QString>

class QFileDialog;

// The folder to open a save dialog in: `wanted`, unless it is missing, is not
// writable or lies in a pseudo-file folder; then the working folder under the
// same rule, else the home folder.
QString SafeStartFolder(const QString& wanted);

// File types and icons from names and stat() alone: no file is opened.
void NeverReadFiles(QFileDialog& dialog);
