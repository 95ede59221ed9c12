/*
 * Builds the recording settings dialog by hand with fixed pixel geometry, fills it from the
 * caller's scene and settings, and converts and checks its fields on OK. The constructor places
 * widgets from small tables of references and defaults. It connects the combo boxes to handlers
 * that enable or relabel dependent controls, and ends with FormCreate for the tab order.
 * Settings() parses every field and throws on the first that is not a number. accept() runs
 * CheckGIFSettings on that result; on a refusal it reports the message and focuses the offending
 * control instead of closing. ReadGIFSettings turns the settings into a recording plan.
 */
#include "dialogs/GifSettingsDialog.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/Exceptions.h"
#include "controls/OrvaneColorDialog.h"
#include "controls/ParameterText.h"
#include "controls/QtHelpers.h"

namespace {

QFont PixelFont(const QString& family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// The density's points per frame as typed (digits only): nothing reads as 0
// and a number beyond 64 bits as the largest, so that the check refuses both
// with the accepted range.
std::int64_t DensityPointsOf(const QString& text)
{
    if (text.isEmpty())
        return 0;
    bool isNumber = false;
    // For text the validator lets through, which is digits only, a failed conversion means the
    // number did not fit in 64 bits.
    const qlonglong points = text.toLongLong(&isNumber);
    return isNumber ? points : std::numeric_limits<std::int64_t>::max();
}

}  // namespace

TGIFfrm::TGIFfrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("GIF recording settings"));
    // The choice of what is drawn sits beside the output and content groups.
    setFixedSize(457, 586);
    // A pixel size rather than a point size keeps the text in the same units as the hard-coded
    // geometry below.
    setFont(PixelFont(QStringLiteral("Segoe UI"), 11));

    GroupBox1.setTitle(QStringLiteral("Output settings"));
    GroupBox1.setGeometry(8, 8, 241, 197);
    GroupBox2.setTitle(QStringLiteral("Content settings"));
    GroupBox2.setGeometry(8, 220, 245, 329);

    // The output edits carry their caption above them, 3 pixels apart.
    const struct {
        QLineEdit& edit;
        QLabel& label;
        const char* caption;
        int left, top;
        const char* text;
    } outputs[] = {
        {eWidth, m_widthLabel, "&Width (px):", 16, 40, "512"},
        {eHeight, m_heightLabel, "&Height (px):", 128, 40, "512"},
        {eDelay, m_delayLabel, "&Delay (cs):", 16, 88, "3"},
        {eNumRots, m_numRotsLabel, "&Num rotations:", 128, 88, "1"},
    };
    for (const auto& o : outputs) {
        o.edit.setGeometry(o.left, o.top, 89, 21);
        o.edit.setText(QString::fromLatin1(o.text));
        o.label.setText(QString::fromLatin1(o.caption));
        o.label.setBuddy(&o.edit);
        o.label.adjustSize();
        // The caption's bottom sits 3 pixels above the edit: an edit at top 40 with a
        // 15-pixel-high label puts the label at y 22.
        o.label.move(o.left, o.top - 3 - o.label.height());
    }

    const struct {
        QCheckBox& box;
        const char* caption;
        int top;
    } checks[] = {
        {cbBall, "Show &ball", 24},       {cbAutoRotate, "Auto &rotate", 168}, {cbColouredLines, "Colo&ured lines", 232},
        {cbThickLines, "&Thick lines", 255}, {cbLight, "&Light", 278},        {cbAxes, "&Axes", 301},
    };
    for (const auto& c : checks) {
        c.box.setText(QString::fromLatin1(c.caption));
        // All check boxes share the left edge and width; their tops leave room between them for
        // the labelled edits.
        c.box.setGeometry(16, c.top, 201, 17);
    }

    const struct {
        QLabel& label;
        const char* caption;
        QWidget& buddy;
        int top;
    } labels[] = {
        {Label1, "&Colour:", ccBallColour, 51}, {Label2, "&Size:", eBallSize, 79},
        {Label3, "S&peed:", eBallSpeed, 107},   {Label4, "Be&gin at:", eInitialFrame, 135},
        {Label5, "Spe&ed:", eRotSpeed, 195},
    };
    for (const auto& l : labels) {
        l.label.setText(QString::fromLatin1(l.caption));
        l.label.setBuddy(&l.buddy);
        // Each label is indented to 32 and placed a few pixels below its buddy's top, so it lines
        // up with the edit's text.
        l.label.move(32, l.top);
        l.label.adjustSize();
    }
    ccBallColour.setGeometry(89, 48, 120, 21);
    ccBallColour.SetColor(0x0000FF);
    const struct {
        QLineEdit& edit;
        int top;
        const char* text;
    } contentEdits[] = {
        {eBallSize, 75, "1"}, {eBallSpeed, 103, "10"}, {eInitialFrame, 131, "0"}, {eRotSpeed, 191, "10"}};
    for (const auto& e : contentEdits) {
        e.edit.setGeometry(88, e.top, 121, 21);
        e.edit.setText(QString::fromLatin1(e.text));
    }

    // Digits only, typed or pasted; the number of rotations takes any text.
    for (QLineEdit* edit :
         {&eWidth, &eHeight, &eDelay, &eBallSize, &eBallSpeed, &eInitialFrame, &eRotSpeed, &eDensityPoints})
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));

    // Frames after the first keep only what changed: smaller files, the same pictures.
    cbChangedAreasOnly.setText(QStringLiteral("Store changed areas &only"));
    cbChangedAreasOnly.setGeometry(16, 120, 201, 17);
    // Each frame's palette fitted to its own colours: closer colours, more
    // time. A caption that says both would not fit the group's width.
    cbRefinePalette.setText(QStringLiteral("Re&fine palette (closer colours)"));
    cbRefinePalette.setToolTip(QStringLiteral("Fits each frame's palette to the colours it has: closer colours, "
                                              "slower to make."));
    cbRefinePalette.setGeometry(16, 143, 217, 17);

    m_outputFormatLabel.setText(QStringLiteral("For&mat:"));
    m_outputFormatLabel.setBuddy(&cbOutputFormat);
    m_outputFormatLabel.move(16, 172);
    m_outputFormatLabel.adjustSize();
    cbOutputFormat.setGeometry(72, 168, 145, 21);
    cbOutputFormat.addItems({QStringLiteral("GIF animation"), QStringLiteral("MP4 video (H.264)"),
                             QStringLiteral("WebM video (VP9)"), QStringLiteral("PNG frames")});
    // Not called from the constructor. The first item, GIF, already matches the initial state: the
    // GIF-only boxes enabled and OK reading "Create GIF".
    connect(&cbOutputFormat, &QComboBox::currentIndexChanged, this, &TGIFfrm::ShowOutputFormat);

    gbDrawn.setTitle(QStringLiteral("Drawn"));
    gbDrawn.setGeometry(260, 8, 189, 113);
    m_recordedViewLabel.setText(QStringLiteral("&View:"));
    m_recordedViewLabel.setBuddy(&cbRecordedView);
    m_recordedViewLabel.move(16, 28);
    m_recordedViewLabel.adjustSize();
    cbRecordedView.setGeometry(72, 24, 105, 21);
    cbRecordedView.addItems({QStringLiteral("Curve"), QStringLiteral("Density")});
    cbRecordedView.setToolTip(QStringLiteral("Density: each frame accumulates its own points, seen from the turning "
                                             "camera, in the look of View → Density look..."));
    connect(&cbRecordedView, &QComboBox::currentIndexChanged, this, &TGIFfrm::ShowRecordedView);
    eDensityPoints.setGeometry(16, 80, 161, 21);
    eDensityPoints.setText(QString::number(kDefaultDensityFramePoints));
    m_densityPointsLabel.setText(QStringLiteral("Po&ints per frame:"));
    m_densityPointsLabel.setBuddy(&eDensityPoints);
    m_densityPointsLabel.adjustSize();
    // Same rule as the output captions: 3 pixels above the edit's top.
    m_densityPointsLabel.move(16, 80 - 3 - m_densityPointsLabel.height());
    // Called once so the density edit starts disabled while the first item, Curve, is current.
    // Later changes arrive through the connection.
    ShowRecordedView();

    cbBall.setChecked(true);
    cbAutoRotate.setChecked(true);
    cbColouredLines.setChecked(true);
    cbAxes.setChecked(true);

    btnOk.setText(QStringLiteral("Create GIF"));
    btnOk.setGeometry(97, 555, 75, 25);
    // As the default button, OK receives Enter from the edits. Turning off Cancel's auto-default
    // keeps focus on Cancel from taking Enter away.
    btnOk.setDefault(true);
    btnCancel.setText(QStringLiteral("Cancel"));
    btnCancel.setGeometry(178, 555, 75, 25);
    btnCancel.setAutoDefault(false);
    connect(&btnOk, &QPushButton::clicked, this, &TGIFfrm::accept);
    connect(&btnCancel, &QPushButton::clicked, this, &TGIFfrm::reject);

    connect(&cbBall, &QCheckBox::toggled, this, &TGIFfrm::CheckCanCreate);
    connect(&cbAutoRotate, &QCheckBox::toggled, this, &TGIFfrm::CheckCanCreate);
    connect(&ccBallColour, &TColorContainer::OnClick, this, &TGIFfrm::ccBallColourClick);
    // The filter sends key presses on the colour box to ccBallColourKeyDown through eventFilter.
    ccBallColour.installEventFilter(this);

    FormCreate();
}

TGIFfrm::~TGIFfrm() = default;

void TGIFfrm::FormCreate()
{
    // The colour box is reached by Tab right after "Show ball".
    ccBallColour.setFocusPolicy(Qt::StrongFocus);
    QWidget* order[] = {&eWidth,       &eHeight,   &eDelay,         &eNumRots,     &cbChangedAreasOnly,
                        &cbRefinePalette, &cbOutputFormat, &cbBall,
                        &ccBallColour, &eBallSize, &eBallSpeed,     &eInitialFrame, &cbAutoRotate,
                        &eRotSpeed,    &cbColouredLines, &cbThickLines, &cbLight,   &cbAxes,
                        &cbRecordedView, &eDensityPoints, &btnOk,        &btnCancel};
    // Consecutive pairs are chained, so placing a control in this array is enough to fix its place
    // in the tab order.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TGIFfrm::ShowContent(const TSceneState& scene)
{
    cbBall.setChecked(scene.Ball);
    ccBallColour.SetColor(scene.BallColour);
    // Written as plain decimal text, which is what StrToInt reads back in Settings().
    eBallSize.setText(QString::number(scene.BallSize));
    eBallSpeed.setText(QString::number(scene.BallSpeed));
    eInitialFrame.setText(QString::number(scene.FrameIndex));
    cbAutoRotate.setChecked(scene.AutoRotate);
    eRotSpeed.setText(QString::number(scene.RotSpeed));
    cbColouredLines.setChecked(scene.ColouredLines);
    cbThickLines.setChecked(scene.ThickLines);
    cbLight.setChecked(scene.Light);
    cbAxes.setChecked(scene.Axes);
    // Applies the ball-or-rotation rule for OK to the state just loaded.
    CheckCanCreate();
}

void TGIFfrm::ShowOutput(const TGIFSettings& settings)
{
    eWidth.setText(QString::number(settings.Width));
    eHeight.setText(QString::number(settings.Height));
    eDelay.setText(QString::number(settings.Delay));
    // In the user's number format, as the field is read.
    eNumRots.setText(ParameterToText(settings.Turns));
    cbChangedAreasOnly.setChecked(settings.ChangedAreasOnly);
    cbRefinePalette.setChecked(settings.RefinePalette);
    // setCurrentIndex emits currentIndexChanged when the index changes, so the GIF-only boxes, the
    // OK caption and the density edit follow the loaded values.
    cbOutputFormat.setCurrentIndex(static_cast<int>(settings.Output));
    cbRecordedView.setCurrentIndex(static_cast<int>(settings.View));
    eDensityPoints.setText(QString::number(settings.DensityPoints));
}

TGIFSettings TGIFfrm::Settings() const
{
    TGIFSettings s;
    s.Scene.Ball = cbBall.isChecked();
    s.Scene.BallColour = ccBallColour.Color();
    // StrToInt raises EConvertError for empty or non-numeric text, so the read stops at the first
    // such field and later fields are not converted.
    s.Scene.BallSize = StrToInt(eBallSize.text());
    s.Scene.BallSpeed = StrToInt(eBallSpeed.text());
    s.Scene.FrameIndex = StrToInt(eInitialFrame.text());
    s.Scene.AutoRotate = cbAutoRotate.isChecked();
    s.Scene.RotSpeed = StrToInt(eRotSpeed.text());
    s.Scene.ColouredLines = cbColouredLines.isChecked();
    s.Scene.ThickLines = cbThickLines.isChecked();
    s.Scene.Light = cbLight.isChecked();
    s.Scene.Axes = cbAxes.isChecked();
    // Rotations may be fractional. They are read by TextToParameter, the counterpart of the
    // ParameterToText used in ShowOutput.
    s.Turns = TextToParameter(eNumRots.text());
    s.Width = StrToInt(eWidth.text());
    s.Height = StrToInt(eHeight.text());
    s.Delay = StrToInt(eDelay.text());
    s.ChangedAreasOnly = cbChangedAreasOnly.isChecked();
    s.RefinePalette = cbRefinePalette.isChecked();
    s.Output = OutputFormat();
    s.View = RecordedView();
    s.DensityPoints = DensityPointsOf(eDensityPoints.text());
    return s;
}

void TGIFfrm::CheckCanCreate()
{
    // With both the ball and the automatic rotation unchecked, OK is disabled and accept() returns
    // without closing.
    btnOk.setEnabled(cbBall.isChecked() || cbAutoRotate.isChecked());
}

TRecordingOutput TGIFfrm::OutputFormat() const
{
    // currentIndex is -1 for an empty combo box; clamping to 0 gives the first enum value.
    return static_cast<TRecordingOutput>(std::max(0, cbOutputFormat.currentIndex()));
}

TRecordedView TGIFfrm::RecordedView() const
{
    return static_cast<TRecordedView>(std::max(0, cbRecordedView.currentIndex()));
}

void TGIFfrm::ShowRecordedView()
{
    const bool density = RecordedView() == TRecordedView::Density;
    eDensityPoints.setEnabled(density);
    m_densityPointsLabel.setEnabled(density);
}

void TGIFfrm::ShowOutputFormat()
{
    const TRecordingOutput output = OutputFormat();
    const bool gif = output == TRecordingOutput::Gif;
    cbChangedAreasOnly.setEnabled(gif);
    cbRefinePalette.setEnabled(gif);
    const char* caption = "Create GIF";
    switch (output) {
    case TRecordingOutput::Gif: break;
    case TRecordingOutput::Mp4: caption = "Create MP4"; break;
    case TRecordingOutput::WebM: caption = "Create WebM"; break;
    case TRecordingOutput::PngFrames: caption = "Create frames"; break;
    }
    btnOk.setText(QString::fromLatin1(caption));
}

void TGIFfrm::ccBallColourClick()
{
    // Focus moves to the colour box first so keyboard use carries on from it after the chooser
    // closes.
    ccBallColour.setFocus(Qt::MouseFocusReason);
    ChooseBallColour();
}

bool TGIFfrm::ccBallColourKeyDown(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While "Create GIF" can be pressed, Enter belongs to it, as on every
        // control that does not use Enter itself.
        if (btnOk.isEnabled())
            return false;
        ChooseBallColour();
        return true;
    // Space opens the chooser whether or not OK is enabled.
    case Qt::Key_Space:
        ChooseBallColour();
        return true;
    default:
        // Other keys are not consumed and reach the colour box as usual.
        return false;
    }
}

void TGIFfrm::ChooseBallColour()
{
    TOrvaneColorDialog dialog;
    dialog.Color = ccBallColour.Color();
    // The colour is taken only when Execute reports true; otherwise the previous colour stays.
    if (dialog.Execute())
        ccBallColour.SetColor(dialog.Color);
}

QWidget& TGIFfrm::FieldControl(TGIFSettingsField field)
{
    switch (field) {
    case TGIFSettingsField::Width: return eWidth;
    case TGIFSettingsField::Height: return eHeight;
    case TGIFSettingsField::Delay: return eDelay;
    case TGIFSettingsField::RotSpeed: return eRotSpeed;
    case TGIFSettingsField::AutoRotate: return cbAutoRotate;
    case TGIFSettingsField::DensityPoints: return eDensityPoints;
    // NumRots falls through to the final return, which also covers any value not listed.
    case TGIFSettingsField::NumRots: break;
    }
    return eNumRots;
}

void TGIFfrm::accept()
{
    // Refuses to close while OK is disabled, whatever calls accept().
    if (!btnOk.isEnabled())
        return;
    std::optional<TGIFSettingsRefusal> refusal;
    try {
        refusal = CheckGIFSettings(Settings());
    } catch (const EConvertError&) {
        // A text that is not a number is reported by the reader after OK,
        // with the conversion message; nothing is taken over then.
    }
    if (refusal) {
        QWidget& control = FieldControl(refusal->Field);
        ReportError(refusal->Message);
        control.setFocus(Qt::OtherFocusReason);
        // Line edits get their text selected so typing replaces the refused value. The rotation
        // check box is a QCheckBox, so the cast yields null and it is only focused.
        if (auto* edit = qobject_cast<QLineEdit*>(&control))
            edit->selectAll();
        return;
    }
    // Closes with the dialog's own modal result constant, which exec() hands back to the caller.
    done(ModalResults::mrOk);
}

void TGIFfrm::reject()
{
    done(ModalResults::mrCancel);
}

bool TGIFfrm::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the colour box are intercepted; returning true consumes the event.
    if (watched == &ccBallColour && event->type() == QEvent::KeyPress)
        return ccBallColourKeyDown(static_cast<const QKeyEvent&>(*event));
    return QDialog::eventFilter(watched, event);
}

TGIFRecordingPlan ReadGIFSettings(const TGIFfrm& form)
{
    // A conversion error from Settings() propagates before any planning takes place.
    return PlanGIFRecording(form.Settings());
}
