#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/FileVersion.h"
#include "common/FloatingPoint.h"
#include "common/InterruptCleanup.h"
#include "gif/qt/GifImageFormat.h"
#include "main/MainComputation.h"
#include "main/MainWindow.h"
#include "main/VortiqApplication.h"
#include "program/CommandLine.h"
#include "program/DisplayCheck.h"
#include "program/ExplorationOptions.h"
#include "program/WindowlessRun.h"

VORTIQ_VERSION_STAMP(VORTIQ_VERSION_MAJOR, VORTIQ_VERSION_MINOR, VORTIQ_VERSION_RELEASE, VORTIQ_VERSION_BUILD);

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    RemoveTemporariesOnInterrupt();
    const TCommandLine line = ParseCommandLine(argc, argv);
    if (line.Action != TProgramAction::Window || !line.Error.empty())
        return RunWithoutWindow(argc, argv, line);
    // Without a display the window system's plug-in would end the program
    // with an abort; say instead what is missing and what works without one.
    if (const std::string missing = MissingDisplay(!line.WindowPlatform.empty()); !missing.empty()) {
        std::fprintf(stderr,
                     "vortiq: %s, so the window cannot open; without a display use --save-data, --lyapunov, "
                     "--export, --record or --save-exploration\n",
                     missing.c_str());
        return 1;
    }

    TVortiqApplication app(argc, argv);
    // Before anything reads an image, so our GIF reader takes precedence.
    RegisterGifImageFormat();

    // The main window creates the hidden legend window after itself and owns it.
    TmainFrm mainFrm;
    // The command line's choices come after the kept settings and win.
    mainFrm.KeepSettingsIn(UserSettingsFile());
    if (line.Document) {
        // The document is the window's; the options given with it change it,
        // and the caption marks the change.
        try {
            mainFrm.OpenExploration(QString::fromStdString(line.ExplorationFile));
            const TExploration asked = ExplorationOfLine(line);
            if (!SameExploration(asked, *line.Document))
                mainFrm.SetExploration(asked);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vortiq: %s\n", error.what());
            return 1;
        }
    } else {
        mainFrm.Parts().Computation->SetStartRequest(line.Request);
    }
    mainFrm.show();
    // Without a window manager nothing activates a new window; the first
    // computation waits for the activation.
    mainFrm.activateWindow();
    return TVortiqApplication::exec();
}
