#pragma once

// "GIF recording settings": the output size, frame delay and number of camera
// turns of a recording, and what the animation shows. The main window fills
// the content controls from its state (ShowContent), shows the dialog modally
// and reads every field back through Settings().
//
// OK ("Create GIF") is enabled while the ball or the automatic rotation is
// checked. Pressing it with a width, height, delay, rotation speed or number
// of turns that cannot make a recording shows why and keeps the dialog open,
// so the dialog only ever closes with OK on settings that can be recorded.
// Fields that do not hold a number at all are left to the reader: Settings()
// raises the conversion error naming the text.

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <optional>

#include "common/Colors.h"
#include "common/NuTypes.h"
#include "controls/ColorContainer.h"

class QKeyEvent;

// Every value of the dialog, converted. The defaults are the dialog's own.
struct TGIFSettings {
    // Output
    int Width = 512;
    int Height = 512;
    int Delay = 3;  // centiseconds per frame
    TNuR Turns = 1;
    // Content
    bool Ball = true;
    TColor BallColour = 0x0000FF;  // red
    int BallSize = 1;
    int BallSpeed = 10;
    int InitialFrame = 0;
    bool AutoRotate = true;
    int RotSpeed = 10;
    bool ColouredLines = true;
    bool ThickLines = false;
    bool Light = false;
    bool Axes = true;
};

// Frames for the given turns: round(turns × 3600 / rotSpeed) in extended
// precision, ties to even. Every tick turns the camera by rotSpeed / 10
// degrees, so this is the number of ticks of the whole turns. None when the
// speed is not positive or the count is not a frame count (below 1, above
// 2^31 − 1, or not a number).
std::optional<int> GIFFrameTotal(TNuR turns, int rotSpeed);

enum class TGIFSettingsField { Width, Height, Delay, RotSpeed, NumRots };
struct TGIFSettingsRefusal {
    TGIFSettingsField Field;
    QString Message;
};
// Why the settings cannot make a recording, or none when they can: sizes
// outside 1…65535 (a GIF stores them in 16 bits), a delay above 65535
// centiseconds (the 16-bit delay field), a rotation speed of 0, and turns
// that give no frame count.
std::optional<TGIFSettingsRefusal> CheckGIFSettings(const TGIFSettings& settings);

// The form has no signals or properties of its own, so it needs no meta-object.
class TGIFfrm : public QDialog {
public:
    explicit TGIFfrm(QWidget* parent = nullptr);
    ~TGIFfrm() override;

    // Fills the content controls (ball to axes) and applies CheckCanCreate;
    // the output edits keep what they hold.
    void ShowContent(const TGIFSettings& settings);
    // Every field converted, in the order ball size, ball speed, begin at,
    // rotation speed, rotations, width, height, delay. Raises EConvertError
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
    void ccBallColourClick();
    // True when the key was handled.
    bool ccBallColourKeyDown(const QKeyEvent& event);
    void ChooseBallColour();
    QLineEdit& FieldEdit(TGIFSettingsField field);

    // The captions above the output edits.
    QLabel m_widthLabel{&GroupBox1};
    QLabel m_heightLabel{&GroupBox1};
    QLabel m_delayLabel{&GroupBox1};
    QLabel m_numRotsLabel{&GroupBox1};
};
