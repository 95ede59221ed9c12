#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

#include "common/FloatingPoint.h"

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    // Every run gets an empty settings folder of its own, made before Qt
    // looks for one: no test reads or writes the user's settings, and none
    // starts from what an earlier run left behind.
    QTemporaryDir config;
    if (!config.isValid()) {
        std::fprintf(stderr, "no temporary folder for the settings: %s\n", qUtf8Printable(config.errorString()));
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vortiq"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
