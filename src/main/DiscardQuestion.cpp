/*
 * Asks whether to discard the recorded frames, worded for one frame or for many, and returns true
 * unless Discard was chosen.
 */
#include "main/DiscardQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

bool AskToSaveRecordedFrames(QWidget* parent, int frameCount)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                    frameCount == 1 ? QStringLiteral("Discard the recorded frame?")
                                    : QStringLiteral("Discard the recorded %1 frames?").arg(frameCount),
                    QMessageBox::Save | QMessageBox::Discard, parent);
    box.setObjectName(QStringLiteral("DiscardQuestion"));
    box.setInformativeText(QStringLiteral("They are lost unless they are saved as a GIF file."));
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save..."));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.setDefaultButton(QMessageBox::Save);
    // Esc keeps the frames: losing them takes the explicit button.
    box.setEscapeButton(QMessageBox::Save);
    // Save, Esc and closing the box all return true; only the Discard button returns false, and
    // saving is left to the caller.
    return box.exec() != QMessageBox::Discard;
}
