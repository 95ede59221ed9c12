#pragma once

// "GIF recording settings": the output size, frame delay and number of camera
// turns of a recording, and what the animation shows. The main window fills
// the content controls from its state (ShowContent), shows the dialog modally
// and reads every field back through Settings().
//
// The output (GIF, MP4, WebM or PNG frames) is chosen here, before
// recording: the save dialog at the end opens on it, the GIF-only options are
// disabled for the others, and OK names it ("Create GIF" for the GIF).
//
// What is drawn is chosen beside them: the curve as the view shows it, or the
// density of the view's system with the points each frame accumulates (the
// edit is enabled for the density only).
//
// OK ("Create GIF") is enabled while the ball or the automatic rotation is
// checked. Pressing it with a width, height, delay, rotation speed, number
// of turns or density points per frame that cannot make a recording (or the
// density without the camera's turn) shows why and keeps the dialog open,
// so the dialog only ever closes with OK on settings that can be recorded.
// Fields that do not hold a number at all are left to the reader: Settings()
// raises the conversion error naming the text.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <optional>

#include "controls/ColorContainer.h"
#include "recording/RecordingSettings.h"

class QKeyEvent;

// The form has no signals or properties of its own, so it needs no meta-object.
class TGIFfrm : public QDialog {
public:
    explicit TGIFfrm(QWidget* parent = nullptr);
    ~TGIFfrm() override;

    // Fills the content controls (ball to axes) and applies CheckCanCreate;
    // the output edits keep what they hold.
    void ShowContent(const TSceneState& scene);
    // Fills the output controls (size, delay, rotations, changed areas,
    // palette refinement, format, what is drawn) from `settings`; its scene
    // is not shown.
    void ShowOutput(const TGIFSettings& settings);
    // Every field converted, in the order ball size, ball speed, begin at,
    // rotation speed, rotations, width, height, delay, then the density's
    // points (an empty edit reads as 0, digits beyond 64 bits as the
    // largest: both are refused by the check). Raises EConvertError
    // for the first text that is not a number ("''%s'' is not a valid integer
    // value", "'%s' is not a valid floating point value"; rotations are read
    // in the user's number format). Refusals are not checked here.
    TGIFSettings Settings() const;

    // Output settings
    QGroupBox GroupBox1{this};
    QLineEdit eWidth{&GroupBox1};
    QLineEdit eHeight{&GroupBox1};
    QLineEdit eDelay{&GroupBox1};
    QLineEdit eNumRots{&GroupBox1};
    QCheckBox cbChangedAreasOnly{&GroupBox1};
    QCheckBox cbRefinePalette{&GroupBox1};
    // Items in the order of TRecordingOutput.
    QComboBox cbOutputFormat{&GroupBox1};
    // What is drawn: items in the order of TRecordedView.
    QGroupBox gbDrawn{this};
    QComboBox cbRecordedView{&gbDrawn};
    QLineEdit eDensityPoints{&gbDrawn};
    // Content settings
    QGroupBox GroupBox2{this};
    QCheckBox cbBall{&GroupBox2};
    QLabel Label1{&GroupBox2};
    TColorContainer ccBallColour{&GroupBox2};
    QLabel Label2{&GroupBox2};
    QLineEdit eBallSize{&GroupBox2};
    QLabel Label3{&GroupBox2};
    QLineEdit eBallSpeed{&GroupBox2};
    QLabel Label4{&GroupBox2};
    QLineEdit eInitialFrame{&GroupBox2};
    QCheckBox cbAutoRotate{&GroupBox2};
    QLabel Label5{&GroupBox2};
    QLineEdit eRotSpeed{&GroupBox2};
    QCheckBox cbColouredLines{&GroupBox2};
    QCheckBox cbThickLines{&GroupBox2};
    QCheckBox cbLight{&GroupBox2};
    QCheckBox cbAxes{&GroupBox2};
    QPushButton btnOk{this};
    QPushButton btnCancel{this};

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void CheckCanCreate();
    void ShowOutputFormat();
    TRecordingOutput OutputFormat() const;
    TRecordedView RecordedView() const;
    void ShowRecordedView();
    void ccBallColourClick();
    // True when the key was handled.
    bool ccBallColourKeyDown(const QKeyEvent& event);
    void ChooseBallColour();
    QWidget& FieldControl(TGIFSettingsField field);

    // The captions above the output edits.
    QLabel m_widthLabel{&GroupBox1};
    QLabel m_heightLabel{&GroupBox1};
    QLabel m_delayLabel{&GroupBox1};
    QLabel m_numRotsLabel{&GroupBox1};
    QLabel m_outputFormatLabel{&GroupBox1};
    QLabel m_recordedViewLabel{&gbDrawn};
    QLabel m_densityPointsLabel{&gbDrawn};
};

// The dialog's settings, converted and checked, with the frames they make.
// Every field is read before anything is handed back, so that a failure
// leaves every setting of the window unchanged. Raises EConvertError (the
// conversion message of the first field that is not a number) or
// EInvalidArgument (the refusal text of CheckGIFSettings).
TGIFRecordingPlan ReadGIFSettings(const TGIFfrm& form);
