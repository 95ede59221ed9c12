/*
 * Tests the About dialog in two ways. One test opens it modally from an owner window, inspects it
 * from a zero-delay timer that fires inside the dialog's event loop, then closes it with its
 * button. The other builds the box for an executable without a version stamp and reads its text
 * directly.
 */
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/FileVersion.h"
#include "dialogs/AboutBox.h"
#include "dialogs/AppSettings.h"

// This test executable carries a version of its own, which the About box of
// the running program must show.
VORTIQ_VERSION_STAMP(2, 7, 18, 28);

namespace {

// The content as the user reads it, one paragraph per line.
QString ShownContent(const QDialog& box)
{
    // A missing label yields a marker that can never equal the expected content, so the test fails
    // with a readable mismatch instead of crashing.
    const auto* content = box.findChild<QLabel*>(QStringLiteral("ContentLabel"));
    if (!content)
        return QStringLiteral("<no content label>");
    QTextDocument document;
    document.setHtml(content->text());
    // Any line separator left by the rendering becomes '\n', so breaks inside a paragraph match
    // the plain newlines in ExpectedContent.
    return document.toPlainText().replace(QChar::LineSeparator, u'\n');
}

QString ExpectedContent(const QString& versionText)
{
    return QStringLiteral("File version: ") + versionText + QStringLiteral("\n\n") +
           QString::fromUtf8(AppSettings::kNoticeLine) + QStringLiteral("\n\n") +
           QStringLiteral("User guide");
}

}  // namespace

TEST(AboutBox, ShowsTheVersionOfTheRunningExecutableAndClosesWithItsOneButton)
{
    QWidget owner;
    owner.show();
    bool seen = false;
    QTimer timer;
    timer.setSingleShot(true);
    // ShowAboutBox blocks in the dialog's modal loop, and the single-shot timer fires there, so
    // the box is found as the active modal widget.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT only leaves this lambda; seen then stays false and the check after
        // ShowAboutBox reports it.
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->parentWidget(), &owner);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("About Vortiq"));
        const auto* instruction = box->findChild<QLabel*>(QStringLiteral("MainInstruction"));
        ASSERT_NE(instruction, nullptr);
        EXPECT_EQ(instruction->text(), QStringLiteral("Vortiq"));
        EXPECT_EQ(ShownContent(*box), ExpectedContent(QStringLiteral("2.7.18.28")));
        const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text().remove(u'&'), QStringLiteral("Close"));
        buttons[0]->click();
        if (box->isVisible()) {
            ADD_FAILURE() << "Close left the box open";
            box->reject();
        }
    });
    timer.start(0);
    ShowAboutBox(&owner);
    EXPECT_TRUE(seen);
}

TEST(AboutBox, AnExecutableWithoutVersionShowsZeros)
{
    QTemporaryFile unversioned;
    ASSERT_TRUE(unversioned.open());
    unversioned.write("#!/bin/sh\nexit 0\n");
    // Closing flushes the script to disk, and QTemporaryFile keeps the file until it goes out of
    // scope, so CreateAboutBox can still read it.
    unversioned.close();
    const auto box = CreateAboutBox(nullptr, unversioned.fileName());
    EXPECT_EQ(ShownContent(*box), ExpectedContent(QStringLiteral("0.0.0.0")));
}
