/*
 * Builds the colour selector dialog, where six pages each offer a way to reach a colour and all of
 * them feed one current value, m_hsv, through ShowHSV. ShowHSV repaints only the active page and
 * the side panel, so PageChange calls it again whenever the page switches. The picking controls
 * report through PickerChange, the coordinate edits through eventFilter, ConfirmCoordinate and
 * ApplyCoordinate, and the named list, hex edit and screen picker through ShowColor.
 * PlaceFloatingControls positions the free-standing controls from the window size, and it runs
 * again on every resize, show and page change.
 */
#include "controls/ColorSelectorDialog.h"

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/ColorText.h"
#include "common/Exceptions.h"
#include "controls/BlinkLabel.h"
#include "controls/ColorContainer.h"
#include "controls/HSVMaps.h"
#include "controls/HueSelector.h"
#include "controls/QtHelpers.h"
#include "controls/SaturationSelector.h"
#include "controls/ValueSelector.h"

namespace {

// The client size the layout was drawn at; anchored controls keep their
// distance to the right and bottom edges from it.
constexpr int kLayoutWidth = 718;
constexpr int kLayoutHeight = 256;
// Row height of the named list: the swatch side is 24 - 4 = 20 pixels. Each column takes at least
// 150 pixels when PlaceFloatingControls counts how many columns fit.
constexpr int kNamedColorItemHeight = 24;
constexpr int kNamedColorColumnWidth = 150;
// Typing may not make a coordinate longer than this, yet the longer texts the
// dialog itself shows (1.000) stay whole, which a maximum length would cut.
constexpr const char* kMaxTypedLength = "maxTypedLength";
// A coordinate edit's name in messages, what it takes, and the text the dialog
// last showed in it (Enter on that text changes nothing).
constexpr const char* kFieldName = "fieldName";
constexpr const char* kAccepted = "accepted";
constexpr const char* kShownText = "shownText";
// Set on the edit whose text failed to convert. The textChanged handler from addEdit clears it on
// the next edit.
constexpr const char* kInvalidStyle = "QLineEdit { border: 2px solid red; background: #FFE8E8; }";

// A coordinate text that does not convert: the edit holding it and why.
struct TCoordinateError {
    QLineEdit* Edit;
    QString Message;
};

// A swatch of the named colour in front of its name.
class TNamedColorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Fills the row with the highlight or base colour and draws a square swatch inset by 2 pixels.
    // The name goes 5 pixels to its right. save/restore keeps this pen and brush from reaching the
    // next item.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette& palette = option.palette;
        const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->fillRect(option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
        const QString name = index.data().toString();
        const int side = option.rect.height() - 4;
        const QRect swatch(option.rect.left() + 2, option.rect.top() + 2, side, side);
        painter->setPen(text);
        painter->setBrush(ToQColor(NamedColorToTColor(name.toStdString())));
        // Shrunk by one pixel so that the outline, which is drawn one pixel wider and taller than
        // the rectangle, stays inside the swatch.
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        painter->drawText(QRect(swatch.right() + 5, option.rect.top(), option.rect.width() - side - 6, option.rect.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, name);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Keeps the default text width, adds room for the swatch and fixes the height so that
        // every row fits the grid height set in PlaceFloatingControls.
        return {QStyledItemDelegate::sizeHint(option, index).width() + kNamedColorItemHeight, kNamedColorItemHeight};
    }
};

// Builds the second half of an error message with the locale's decimal point, so that the example
// matches what ReadNumber accepts. With a comma locale this gives "Red takes a number such as
// 0,75, from 0 to 1." The final full stop is appended after the replacement and stays a dot.
QString AcceptedText(const QLineEdit* edit)
{
    const QString name = edit->property(kFieldName).toString();
    QString accepted = edit->property(kAccepted).toString();
    accepted.replace(u'.', QLocale().decimalPoint());
    return name + QStringLiteral(" takes ") + accepted + u'.';
}

// Parses with the current locale, so "0,5" is the valid form in a comma locale. Rejecting group
// separators makes "1,000" in an English locale fail instead of becoming 1000. A failure throws
// TCoordinateError naming this edit, and ConfirmCoordinate catches it.
double ReadNumber(QLineEdit* edit)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(edit->text(), &ok);
    if (!ok)
        throw TCoordinateError{edit, QStringLiteral("%1: '%2' is not a number. %3")
                                         .arg(edit->property(kFieldName).toString(), edit->text(), AcceptedText(edit))};
    return value;
}

// Records the shown text so that ConfirmCoordinate can recognise an edit the user did not touch.
// setText also raises textChanged, which clears any red mark.
void SetShownText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setProperty(kShownText, text);
}

// Locale-formatted with a fixed number of decimals, for example 0.75 with 3 gives "0.750" ("0,750"
// in a comma locale). ReadNumber reads back the same form.
QString Fixed(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

}  // namespace

TclrDlg::TclrDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Colour Selector"));
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(11);
    setFont(f);
    // Starts at the layout size, so dw and dh in PlaceFloatingControls begin at 0.
    resize(kLayoutWidth, kLayoutHeight);
    // 400 × 292 for the whole window; the client area is smaller by the frame.
    setMinimumSize(384, 253);

    PageControl1 = new QTabWidget(this);
    BuildPages();
    BuildSidePanel();

    eNamedColorFilter = new QLineEdit(this);
    eNamedColorFilter->resize(121, 21);
    eNamedColorFilter->setPlaceholderText(QStringLiteral("Filter"));
    eNamedColorFilter->setClearButtonEnabled(true);
    // Visible only on the Named Colours page, where PageChange shows it.
    eNamedColorFilter->hide();
    // Each change of the text rebuilds the list from scratch under the new filter.
    connect(eNamedColorFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter = text;
        FillNamedColors();
    });

    // Placed at the same spot as the filter edit. The filter shows only on the Named Colours page
    // and this hint only while a coordinate edit has the focus.
    lblConfirmEdit = new QLabel(QStringLiteral("Confirm the new value with Enter."), this);
    lblConfirmEdit->adjustSize();
    lblConfirmEdit->hide();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->resize(75, 25);
        // Without auto-default, a focused Cancel does not take Enter. Only btnOK's default flag,
        // which eventFilter switches, decides what Enter triggers.
        b->setAutoDefault(false);
    }
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(ModalResults::mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(ModalResults::mrCancel); });

    // Each resize hides the pages and restarts this single shot, so the pages reappear 200 ms
    // after the last resize step.
    ResizeTimer.setInterval(200);
    ResizeTimer.setSingleShot(true);
    connect(&ResizeTimer, &QTimer::timeout, this, [this] { PageControl1->show(); });
    // Repeats every 100 ms while picking, so about ten samples a second.
    PickerTimer.setInterval(100);
    connect(&PickerTimer, &QTimer::timeout, this, &TclrDlg::PickScreenPixel);

    // Added to the dialog, so F9 works from any page. FixColour only stops the timer and swaps the
    // label and button, so pressing F9 while not picking leaves the colour as it is.
    aFixColour = new QAction(QStringLiteral("Fix Colour"), this);
    aFixColour->setToolTip(QStringLiteral("Stops the sampling of the desktop and fixes the current colour."));
    aFixColour->setShortcut(Qt::Key_F9);
    addAction(aFixColour);
    connect(aFixColour, &QAction::triggered, this, &TclrDlg::FixColour);

    connect(PageControl1, &QTabWidget::currentChanged, this, &TclrDlg::PageChange);
    PageControl1->setCurrentWidget(tsHSliderSVMap);
    PlaceFloatingControls();
}

TclrDlg::~TclrDlg() = default;

// The pages are created without a parent and get their owner from addTab. User changes on each
// page reach ShowHSV, directly or through PickerChange.
void TclrDlg::BuildPages()
{
    // SV Map: a hue strip above the saturation-value map of that hue.
    tsHSliderSVMap = new QWidget;
    svMapHueSelector = new THueSelector;
    svMapHueSelector->setFixedHeight(14);
    svMapHueSelector->SetHSV({0, 1, 1});
    SVColorMap = new TSVColorMap;
    SVColorMap->SetHSV({0, 1, 1});
    auto* svLayout = new QVBoxLayout(tsHSliderSVMap);
    svLayout->setContentsMargins(0, 0, 0, 0);
    svLayout->setSpacing(0);
    svLayout->addWidget(svMapHueSelector);
    svLayout->addWidget(SVColorMap, 1);
    // Combines the strip's hue with the map's saturation and value. The strip's own S and V play
    // no part.
    connect(svMapHueSelector, &THSVPicker::OnChange, this, [this] {
        ShowHSV({svMapHueSelector->Hue(), SVColorMap->Saturation(), SVColorMap->Value()});
    });
    connect(SVColorMap, &THSVPicker::OnChange, this, &TclrDlg::PickerChange);

    // HS Map: the hue-saturation map beside a value slider (top is full value).
    tsHSMapVSlider = new QWidget;
    HSMap = new THSColorMap;
    // Inverted so that position 0 sits at the top. Position p means V = (100 - p) / 100, so 25
    // gives 0.75.
    tbValue = new QSlider(Qt::Vertical);
    tbValue->setRange(0, 100);
    tbValue->setInvertedAppearance(true);
    tbValue->setFixedWidth(25);
    tbValue->setToolTip(QStringLiteral("Value"));
    tbValue->setTickPosition(QSlider::NoTicks);
    auto* hsLayout = new QHBoxLayout(tsHSMapVSlider);
    hsLayout->setContentsMargins(0, 0, 0, 0);
    hsLayout->setSpacing(0);
    hsLayout->addWidget(HSMap, 1);
    hsLayout->addWidget(tbValue);
    connect(HSMap, &THSVPicker::OnChange, this, &TclrDlg::PickerChange);
    // Only user moves arrive here, because ShowHSV blocks this signal while it sets the slider
    // itself.
    connect(tbValue, &QSlider::valueChanged, this, [this](int position) {
        ShowHSV({HSMap->Hue(), HSMap->Saturation(), (100 - position) / 100.0});
    });

    // HSV Sliders.
    tsHSVSliders = new QWidget;
    HueSelector = new THueSelector;
    SaturationSelector = new TSaturationSelector;
    ValueSelector = new TValueSelector;
    auto* slidersLayout = new QVBoxLayout(tsHSVSliders);
    slidersLayout->setContentsMargins(16, 16, 16, 0);
    slidersLayout->setSpacing(6);
    const std::pair<THSVPicker*, const char*> strips[] = {
        {HueSelector, "Hue"}, {SaturationSelector, "Saturation"}, {ValueSelector, "Value"}};
    for (const auto& [strip, hint] : strips) {
        strip->setFixedHeight(40);
        strip->setToolTip(QString::fromLatin1(hint));
        slidersLayout->addWidget(strip);
        // PickerChange reads the full colour back from whichever strip raised OnChange.
        connect(strip, &THSVPicker::OnChange, this, &TclrDlg::PickerChange);
    }
    slidersLayout->addStretch(1);

    // HSV and RGB coordinates.
    tsCoords = new QWidget;
    auto* grid = new QGridLayout(tsCoords);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setColumnMinimumWidth(2, 32);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(5, 1);
    grid->addWidget(new QLabel(QStringLiteral("HSV Coordinates")), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("RGB Coordinates")), 0, 3, 1, 2);
    // Registers one coordinate edit with its typing limit and its name for messages. The name is
    // the label without "&", ":" or "/°", so "&Hue/°:" becomes "Hue". It also gets its accepted
    // text, a button-coloured background, a buddy caption for the mnemonic, and the dialog's event
    // filter for Enter, the typing limit and focus changes.
    const auto addEdit = [&](QLineEdit*& edit, const char* label, int row, int column, int maxLength,
                             const char* accepted) {
        edit = new QLineEdit;
        edit->setFixedSize(77, 21);
        edit->setProperty(kMaxTypedLength, maxLength);
        edit->setProperty(kFieldName, QString::fromUtf8(label).remove(u'&').remove(u':').remove(QStringLiteral("/°")));
        edit->setProperty(kAccepted, QString::fromUtf8(accepted));
        edit->setBackgroundRole(QPalette::Button);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit->setPalette(palette);
        auto* caption = new QLabel(QString::fromUtf8(label));
        caption->setBuddy(edit);
        grid->addWidget(caption, row, column);
        grid->addWidget(edit, row, column + 1);
        edit->installEventFilter(this);
        // A mark for a text that did not convert goes as soon as the text changes.
        connect(edit, &QLineEdit::textChanged, edit, [edit] {
            edit->setStyleSheet({});
            edit->setToolTip({});
        });
    };
    const char* fraction = "a number such as 0.75, from 0 to 1";
    // A limit of 4 lets the user type 30.5 or 0.75, while the dialog's own "359.5" or "0.750"
    // (five characters) still shows whole.
    addEdit(eHue, "&Hue/°:", 1, 0, 4, "an angle in degrees such as 30.5, from 0 to 360");
    addEdit(eSat, "&Saturation:", 2, 0, 4, fraction);
    addEdit(eVal, "&Value:", 3, 0, 4, fraction);
    addEdit(eRed, "&Red:", 1, 3, 4, fraction);
    addEdit(eGreen, "&Green:", 2, 3, 4, fraction);
    addEdit(eBlue, "&Blue:", 3, 3, 4, fraction);
    // Six digits and room for a leading "#" or "$", which the reader skips.
    addEdit(eHex, "He&x:", 4, 3, 7, "six hexadecimal digits RRGGBB such as FF8000, with or without a leading # or $");

    // Named colours.
    tsNamedColors = new QWidget;
    lbNamedColors = new QListWidget;
    lbNamedColors->setFrameShape(QFrame::NoFrame);
    lbNamedColors->setItemDelegate(new TNamedColorDelegate(lbNamedColors));
    lbNamedColors->setFlow(QListView::TopToBottom);
    // Flowing top to bottom with wrapping fills columns. Their width comes from the grid size that
    // PlaceFloatingControls computes.
    lbNamedColors->setWrapping(true);
    lbNamedColors->setResizeMode(QListView::Adjust);
    lbNamedColors->setUniformItemSizes(true);
    auto* namedLayout = new QVBoxLayout(tsNamedColors);
    namedLayout->setContentsMargins(0, 0, 0, 0);
    namedLayout->addWidget(lbNamedColors);
    connect(lbNamedColors, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowColor(NamedColorToTColor(item->text().toStdString())); });

    // Screen-O-Picker.
    tsScreenPick = new QWidget;
    btnPick = new QCommandLinkButton(QStringLiteral("Pick a Colour"),
                                     QStringLiteral("Select the colour of any pixel on the screen."), tsScreenPick);
    btnPick->move(16, 16);
    // At least 280 pixels wide, or wider if its text needs it.
    btnPick->resize(btnPick->sizeHint().expandedTo(QSize(280, 0)));
    // Hidden until picking starts. PlaceFloatingControls centres it in the page.
    lblUnpick = new TBlinkLabel(tsScreenPick);
    lblUnpick->setText(QStringLiteral("Press F9 to fix the current colour."));
    QFont bold = lblUnpick->font();
    bold.setBold(true);
    lblUnpick->setFont(bold);
    lblUnpick->adjustSize();
    lblUnpick->hide();
    connect(btnPick, &QCommandLinkButton::clicked, this, &TclrDlg::StartPicking);

    // The first tab added becomes current, so the SV Map page is the one shown first.
    PageControl1->addTab(tsHSliderSVMap, QStringLiteral("SV Map"));
    PageControl1->addTab(tsHSMapVSlider, QStringLiteral("HS Map"));
    PageControl1->addTab(tsHSVSliders, QStringLiteral("HSV Sliders"));
    PageControl1->addTab(tsCoords, QStringLiteral("HSV and RGB coordinates"));
    PageControl1->addTab(tsNamedColors, QStringLiteral("Named Colours"));
    PageControl1->addTab(tsScreenPick, QStringLiteral("Screen-O-Picker"));
}

// The side panel is refreshed by every ShowHSV, whichever page is active.
void TclrDlg::BuildSidePanel()
{
    PageControl2 = new QTabWidget(this);
    auto* page = new QWidget;
    cc = new TColorContainer;
    cc->setFixedSize(113, 71);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(cc, 0, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("HSV")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("RGB")), 1, 1);
    const auto addLabel = [&](QLabel*& label, const char* hint, int row, int column) {
        label = new QLabel;
        label->setToolTip(QString::fromLatin1(hint));
        grid->addWidget(label, row, column);
    };
    addLabel(lblH, "Hue", 2, 0);
    addLabel(lblS, "Saturation", 3, 0);
    addLabel(lblV, "Value", 4, 0);
    addLabel(lblR, "Red", 2, 1);
    addLabel(lblG, "Green", 3, 1);
    addLabel(lblB, "Blue", 4, 1);
    grid->setRowStretch(5, 1);
    PageControl2->addTab(page, QStringLiteral("Colour Data"));
}

void TclrDlg::ShowColor(TColor c)
{
    // Entry point for colours given as TColor (named list, hex edit, screen picker). It replaces
    // all three of H, S and V.
    ShowHSV(RGBToHSV(TColorToRGB(c)));
}

// Stores the exact value first and then updates only the active page's controls. The pickers'
// setters never emit OnChange, so this does not loop back through PickerChange.
void TclrDlg::ShowHSV(const THSV& hsv)
{
    m_hsv = hsv;
    const QWidget* page = PageControl1->currentWidget();
    const TRGB rgb = HSVToRGB(hsv);
    if (page == tsHSliderSVMap) {
        svMapHueSelector->SetHue(hsv.H);
        SVColorMap->SetHSV(hsv);
    } else if (page == tsHSMapVSlider) {
        HSMap->SetHSV(hsv);
        // Moving the slider to show a value is no choice of the user's; its
        // rounded position must not become the colour.
        const QSignalBlocker quiet(tbValue);
        // For example, V 0.75 puts the slider at 25.
        tbValue->setValue(RoundEven(100 - 100 * hsv.V));
    } else if (page == tsHSVSliders) {
        HueSelector->SetHSV(hsv);
        SaturationSelector->SetHSV(hsv);
        ValueSelector->SetHSV(hsv);
    } else if (page == tsCoords) {
        // SetShownText marks each text as the one that Enter or leaving the edit should ignore.
        SetShownText(eHue, Fixed(hsv.H, 1));
        SetShownText(eSat, Fixed(hsv.S, 3));
        SetShownText(eVal, Fixed(hsv.V, 3));
        SetShownText(eRed, Fixed(rgb.R, 3));
        SetShownText(eGreen, Fixed(rgb.G, 3));
        SetShownText(eBlue, Fixed(rgb.B, 3));
        SetShownText(eHex, QString::fromStdString(TColorToHex(HSVToTColor(hsv))));
    }
    // The swatch and the side-panel labels are updated on every page.
    cc->SetColor(HSVToTColor(hsv));
    lblH->setText(Fixed(hsv.H, 1));
    lblS->setText(Fixed(hsv.S, 3));
    lblV->setText(Fixed(hsv.V, 3));
    lblR->setText(Fixed(rgb.R, 3));
    lblG->setText(Fixed(rgb.G, 3));
    lblB->setText(Fixed(rgb.B, 3));
}

void TclrDlg::PickerChange()
{
    // sender() is the control that raised OnChange. Going through IHSVControl lets any picker hand
    // over its full HSV. Called with no sender, this does nothing.
    if (const auto* control = dynamic_cast<const IHSVControl*>(sender()))
        ShowHSV(control->GetHSV());
}

void TclrDlg::ApplyCoordinate(QLineEdit* edit)
{
    // Starting from m_hsv means an HSV edit changes only its own component.
    THSV hsv = m_hsv;
    if (edit == eHue) {
        hsv.H = ReadNumber(eHue);
    } else if (edit == eSat) {
        hsv.S = ReadNumber(eSat);
    } else if (edit == eVal) {
        hsv.V = ReadNumber(eVal);
    } else if (edit == eRed || edit == eGreen || edit == eBlue) {
        // All three RGB edits are read, so if Red is confirmed while Green holds "abc", the error
        // names and marks Green.
        const double r = ReadNumber(eRed);
        const double g = ReadNumber(eGreen);
        const double b = ReadNumber(eBlue);
        hsv = RGBToHSV(MakeRGB(r, g, b));
    } else if (edit == eHex) {
        try {
            ShowColor(HexToTColor(eHex->text().toStdString()));
        } catch (const Exception& error) {
            // Turns the Exception from HexToTColor into a TCoordinateError so that
            // ConfirmCoordinate handles it like a number error.
            throw TCoordinateError{eHex, QStringLiteral("Hex: %1 %2").arg(QString::fromStdString(error.what()),
                                                                          AcceptedText(eHex))};
        }
        return;
    } else {
        return;
    }
    ShowHSV(hsv);
}

bool TclrDlg::ConfirmCoordinate(QLineEdit* edit, bool reportError)
{
    // The text the dialog showed is the current colour rounded for display;
    // reading it back would nudge the colour the user did not change.
    if (edit->text() == edit->property(kShownText).toString())
        return true;
    // ShowHSV or ShowColor runs only after every read has succeeded, so a thrown error leaves the
    // colour exactly as it was.
    try {
        ApplyCoordinate(edit);
        return true;
    } catch (const TCoordinateError& error) {
        // error.Edit can differ from edit when an RGB component fails.
        error.Edit->setStyleSheet(QString::fromLatin1(kInvalidStyle));
        error.Edit->setToolTip(error.Message);
        if (reportError) {
            ReportError(error.Message);
            // No window manager gives the activation back after the error box.
            activateWindow();
            error.Edit->setFocus(Qt::OtherFocusReason);
            error.Edit->selectAll();
        }
        return false;
    }
}

bool TclrDlg::eventFilter(QObject* watched, QEvent* event)
{
    // While a coordinate is being typed, Enter confirms it instead of the dialog.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && watched != eNamedColorFilter) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                ConfirmCoordinate(edit, true);
                // Consumed, so the dialog's default button never sees this Enter.
                return true;
            }
            const int limit = edit->property(kMaxTypedLength).toInt();
            const bool typed = !key->text().isEmpty() && key->text()[0].isPrint() &&
                               !key->modifiers().testFlag(Qt::ControlModifier);
            // With "0.75" and nothing selected, typing "5" gives 4 - 0 + 1 = 5 > 4, and the key is
            // dropped. With "75" selected it gives 4 - 2 + 1 = 3, and the key is allowed.
            // Non-printing keys such as Backspace, and Ctrl combinations, always pass.
            if (typed && edit->text().size() - edit->selectedText().size() + key->text().size() > limit)
                return true;
        } else if (event->type() == QEvent::FocusIn) {
            lblConfirmEdit->show();
            // While an edit has the focus, OK stops being the default, and the hint tells the user
            // that Enter confirms the edit.
            btnOK->setDefault(false);
        } else if (event->type() == QEvent::FocusOut) {
            lblConfirmEdit->hide();
            btnOK->setDefault(true);
            // Leaving an edit by Tab or a click takes its new text too; one that
            // does not convert stays marked. The error box taking the focus is
            // no leaving.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Skipped while the dialog is hidden, and when the focus leaves because another window
            // or a popup became active.
            if (isVisible() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                ConfirmCoordinate(edit, false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TclrDlg::PageChange()
{
    // The exact current colour, not its rounding to bytes in the colour box:
    // a round trip through RGB bytes would move H 237.1 to 236.9.
    ShowHSV(m_hsv);
    const bool named = PageControl1->currentWidget() == tsNamedColors;
    eNamedColorFilter->setVisible(named);
    // The list is filled lazily on the first visit to the page.
    if (named && !m_namedColorsFilled)
        FillNamedColors();
    PlaceFloatingControls();
}

// Rebuilds the list from NamedColors(). An empty filter keeps every name; otherwise only names
// containing it, case-sensitively, are kept. The result is sorted ascending by text.
void TclrDlg::FillNamedColors()
{
    lbNamedColors->clear();
    for (const TNamedColor& named : NamedColors()) {
        const QString name = QString::fromLatin1(named.Name);
        if (m_filter.isEmpty() || name.contains(m_filter, Qt::CaseSensitive))
            lbNamedColors->addItem(name);
    }
    lbNamedColors->sortItems();
    m_namedColorsFilled = true;
}

QStringList TclrDlg::ListedColorNames() const
{
    QStringList names;
    // Row order, which after FillNamedColors is the sorted order.
    for (int i = 0; i < lbNamedColors->count(); ++i)
        names << lbNamedColors->item(i)->text();
    return names;
}

// Places what follows the size of the window: the controls anchored to the
// right and bottom edges, the picker label centred in its page and as many
// name columns as fit 150 pixels each.
void TclrDlg::PlaceFloatingControls()
{
    // dw and dh are the growth over the 718 × 256 layout. At 800 × 300 they are 82 and 44, so OK
    // moves to (630, 266).
    const int dw = width() - kLayoutWidth;
    const int dh = height() - kLayoutHeight;
    PageControl1->setGeometry(8, 8, 534 + dw, 201 + dh);
    PageControl2->setGeometry(548 + dw, 8, 155, 201 + dh);
    eNamedColorFilter->move(8, 215 + dh);
    lblConfirmEdit->move(8, 215 + dh);
    btnOK->move(548 + dw, 222 + dh);
    btnCancel->move(629 + dw, 222 + dh);

    // Empty when no page is current. The screen-picker page takes the current page's size so that
    // the label centres in the visible area.
    const QSize page = PageControl1->currentWidget() ? PageControl1->currentWidget()->size() : QSize();
    tsScreenPick->resize(page);
    CenterControl(*lblUnpick);
    // A 460-pixel viewport gives 3 columns of 153 pixels. Anything narrower than 150 pixels still
    // gets one column.
    const int columns = std::max(lbNamedColors->viewport()->width() / kNamedColorColumnWidth, 1);
    lbNamedColors->setGridSize(QSize(lbNamedColors->viewport()->width() / columns, kNamedColorItemHeight));
}

void TclrDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Placing the controls first keeps their geometry right even while the pages are hidden.
    // Before the first show there is nothing to hide.
    PlaceFloatingControls();
    if (!isVisible())
        return;
    // The pages are laid out once, after the user stops dragging.
    PageControl1->hide();
    RestartTimer(ResizeTimer);
}

void TclrDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, keep the position the user left.
    if (event->spontaneous())
        return;
    // Centred over the window it was opened from (on the screen when there is
    // none), and never past an edge of that screen's available area.
    const QWidget* opener = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    // When the dialog itself is the active window, it centres on the screen instead.
    if (opener == this)
        opener = nullptr;
    if (const QScreen* screen = opener ? opener->screen() : this->screen()) {
        const QRect available = screen->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(opener ? opener->frameGeometry().center() : available.center());
        // Clamps into the available area: with available x from 0 to 1919, a 400-wide frame at
        // left 1700 moves to min(1700, 1520) = 1520.
        frame.moveLeft(std::max(available.left(), std::min(frame.left(), available.right() - frame.width() + 1)));
        frame.moveTop(std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height() + 1)));
        move(frame.topLeft());
    }
    PlaceFloatingControls();
}

void TclrDlg::StartPicking()
{
    // The button is hidden while picking, so picking cannot start twice. F9 or closing the dialog
    // stops it.
    PickerTimer.start();
    btnPick->hide();
    lblUnpick->show();
    lblUnpick->SetBlink(true);
}

void TclrDlg::FixColour()
{
    PickerTimer.stop();
    lblUnpick->SetBlink(false);
    lblUnpick->hide();
    btnPick->show();
}

void TclrDlg::PickScreenPixel()
{
    const QPoint at = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        return;
    // Converts to the screen's own coordinates: a pointer at (2000, 100) on a screen starting at
    // (1920, 0) grabs (80, 100).
    const QPoint local = at - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    // A failed grab skips this tick and keeps the last colour.
    if (pixel.isNull())
        return;
    ShowColor(FromQColor(pixel.pixelColor(0, 0)));
}

void TclrDlg::done(int result)
{
    // OK on the coordinates page first confirms every edit with error boxes. The first failure
    // keeps the dialog open with that edit focused. On other pages the edits are not read.
    if (result == ModalResults::mrOk && PageControl1->currentWidget() == tsCoords) {
        for (QLineEdit* edit : {eHue, eSat, eVal, eRed, eGreen, eBlue, eHex})
            if (!ConfirmCoordinate(edit, true))
                return;
    }
    // Stopped on every close so that sampling does not continue after the dialog is gone.
    PickerTimer.stop();
    lblUnpick->SetBlink(false);
    QDialog::done(result);
}

void TclrDlg::reject()
{
    // Escape and the close button also pass through done, so the picker stops.
    done(ModalResults::mrCancel);
}
