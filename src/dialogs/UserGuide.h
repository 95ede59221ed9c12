#pragma once

// The user guide shipped with the program: an HTML page with its pictures in
// share/vortiq/guide, found from the program's own place as its plugin is
// (bin/vortiq beside share/vortiq/guide, installed or in the build tree).
// VORTIQ_GUIDE_DIR names another folder.

#include <QString>

class QWidget;

// The guide's start page where the program looks for it, whether or not it is there.
QString UserGuideFile();

// Opens the guide in the user's browser. When the page is missing, or no
// program opens it, a message box owned by `owner` says so and names the file.
void OpenUserGuide(QWidget* owner);
