#pragma once

#include <QApplication>
#include <exception>

class QWidget;

// Shows an error in the program's error box (titled with the application
// title, error icon, OK) and returns when the user has closed it.
void ShowErrorBox(QWidget* parent, const QString& message);
// The box for an error caught elsewhere (on a worker thread, say).
void ShowErrorBox(QWidget* parent, std::exception_ptr error);
// The message of a caught error, for the error box.
QString ErrorText(const std::exception& error);

// The application object of the program: an error that reaches the event
// loop is shown in the error box and the program goes on.
class TVortiqApplication : public QApplication {
    Q_OBJECT

public:
    TVortiqApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
