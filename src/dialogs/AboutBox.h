#pragma once

#include <QString>
#include <memory>

class QDialog;
class QWidget;

// The About box, modal to `owner`: the program's name, the file version of the
// executable at `executablePath`, the notice line and a link that opens the
// user guide in the default browser. Made here for showing or inspecting.
std::unique_ptr<QDialog> CreateAboutBox(QWidget* owner, const QString& executablePath);

// Shows the About box for the running executable and returns when it is closed.
void ShowAboutBox(QWidget* owner);
