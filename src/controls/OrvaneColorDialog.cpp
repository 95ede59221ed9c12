/*
 * Sets up a TclrDlg from Title, ButtonCaption and Color and runs it modally. It then reads the
 * colour back from the dialog's container before testing for mrOk.
 */
#include "controls/OrvaneColorDialog.h"

#include <QPushButton>

#include "controls/ColorContainer.h"
#include "controls/QtHelpers.h"
#include "controls/ColorSelectorDialog.h"

bool TOrvaneColorDialog::Execute()
{
    TclrDlg dialog(m_owner);
    dialog.setWindowTitle(Title);
    dialog.btnOK->setText(ButtonCaption);
    dialog.ShowColor(Color);
    const int result = dialog.exec();
    Color = dialog.cc->Color();
    return result == ModalResults::mrOk;
}
