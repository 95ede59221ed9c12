#pragma once

// A menu closed with Esc leaves the menu bar holding the keyboard focus in
// its navigation mode, where the next Esc only ends that mode: the window's
// Esc command would need a second press. The menu bar hands the focus back
// to the window's own widget as soon as no menu is open, so every shortcut
// acts on its first press.

class QMenuBar;
class QWidget;

void ReturnFocusWhenMenusClose(QMenuBar& menuBar, QWidget& focusTarget);
