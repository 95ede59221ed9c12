#pragma once

// The question asked before recorded frames would be lost: after the save
// dialog was cancelled, or when the window closes with a recording.

class QWidget;

// Asks "Discard the recorded N frames?" with Save (the default, also taken by
// Esc) and Discard. True when the user wants to save them.
bool AskToSaveRecordedFrames(QWidget* parent, int frameCount);
