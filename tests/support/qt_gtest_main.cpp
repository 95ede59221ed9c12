#include <QApplication>
#include <gtest/gtest.h>

#include "common/FloatingPoint.h"

int main(int argc, char** argv)
{
    SetFloatingPointEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vortiq"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
