#pragma once

#include <QDialog>
#include <QTimer>

#include "common/Colors.h"

class QAction;
class QCommandLinkButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;
class TBlinkLabel;
class TColorContainer;
class THSColorMap;
class THueSelector;
class TSVColorMap;
class TSaturationSelector;
class TValueSelector;

// "Colour Selector": six pages to reach a colour (SV map, HS map, HSV sliders,
// coordinates, named colours, screen picker) and a side panel that always shows
// the current colour. exec() returns 1 through OK and 2 through Cancel; the
// colour shown at the end is cc->Color() either way. OK does not close the
// dialog while a coordinate edit holds a text that does not convert.
//
// The child widgets are owned by the dialog (their Qt parent).
class TclrDlg : public QDialog {
    Q_OBJECT

public:
    explicit TclrDlg(QWidget* parent = nullptr);
    ~TclrDlg() override;

    void ShowColor(TColor c);
    // Makes hsv the current colour and shows it on the active page and the side panel.
    void ShowHSV(const THSV& hsv);
    THSV CurrentHSV() const { return m_hsv; }

    // Takes the text of a coordinate edit (Enter, or leaving the edit) into the
    // colour. A text that is not a number (or not hexadecimal) leaves the colour
    // as it was and marks its edit in red with the reason as tooltip; with
    // `reportError` an error box names the field and what it takes, and the
    // edit gets the focus. False for such a text.
    bool ConfirmCoordinate(QLineEdit* edit, bool reportError);
    // The names the named-colour list shows now, in order.
    QStringList ListedColorNames() const;
    // One tick of the screen picker: shows the pixel under the pointer.
    void PickScreenPixel();

    QTabWidget* PageControl1;
    QWidget* tsHSliderSVMap;
    QWidget* tsHSMapVSlider;
    QWidget* tsHSVSliders;
    QWidget* tsCoords;
    QWidget* tsNamedColors;
    QWidget* tsScreenPick;
    THueSelector* svMapHueSelector;
    TSVColorMap* SVColorMap;
    THSColorMap* HSMap;
    QSlider* tbValue;
    THueSelector* HueSelector;
    TSaturationSelector* SaturationSelector;
    TValueSelector* ValueSelector;
    QLineEdit* eHue;
    QLineEdit* eSat;
    QLineEdit* eVal;
    QLineEdit* eRed;
    QLineEdit* eGreen;
    QLineEdit* eBlue;
    QLineEdit* eHex;
    QListWidget* lbNamedColors;
    QCommandLinkButton* btnPick;
    TBlinkLabel* lblUnpick;
    QTabWidget* PageControl2;
    TColorContainer* cc;
    QLabel* lblH;
    QLabel* lblS;
    QLabel* lblV;
    QLabel* lblR;
    QLabel* lblG;
    QLabel* lblB;
    QLineEdit* eNamedColorFilter;
    QLabel* lblConfirmEdit;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QTimer ResizeTimer;
    QTimer PickerTimer;
    QAction* aFixColour;

public slots:
    void done(int result) override;
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPages();
    void ApplyCoordinate(QLineEdit* edit);
    void BuildSidePanel();
    void PickerChange();
    void PageChange();
    void FillNamedColors();
    void PlaceFloatingControls();
    void StartPicking();
    void FixColour();

    THSV m_hsv{0, 1, 1};
    bool m_namedColorsFilled = false;
    QString m_filter;
};
