/*
 * Implements a hand-drawn single-line text box with a caption on the left and an input box on the
 * right. Positions are 1-based and run from 1 to length + 1: m_caretPos holds still while Shift
 * extends the selection, m_selEndPos is the end that moves, and m_scrollPos is the first character
 * shown. Keys go through keyPressEvent, HandleKey and InsertCharacter, which change m_text and the
 * positions and then call Redraw. Redraw repaints and calls PlaceCaret, which scrolls to keep
 * m_selEndPos in view. PaintBuffer draws into an off-screen image, and paintEvent copies it and
 * XORs the caret on top.
 */
#include "controls/NuEdit.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "common/Exceptions.h"
#include "common/Helpers.h"
#include "controls/NuEditReplacements.h"
#include "controls/QtHelpers.h"

namespace {

constexpr QChar kDotOperator(0x22C5);
constexpr QChar kMultiplication(0x00D7);
constexpr QChar kMinusSign(0x2212);
constexpr std::uint32_t kTogglePause = 500;  // ms; a slower repeat starts a new glyph

// Word characters are ASCII digits and letters plus the Latin-1 letters from 0xC0 on. The range
// skips × at 0xD7 and stops before ÷ at 0xF7.
bool IsWordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
           (u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6);
}

// Delimiters that end a command: space and the ASCII punctuation except ^ _ `,
// plus U+0080, £ and §.
bool IsTriggerCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x20 || (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x5D) ||
           (u >= 0x7B && u <= 0x7E) || u == 0x80 || u == 0xA3 || u == 0xA7;
}

}  // namespace

TNuEdit::TNuEdit(QWidget* parent)
    : QWidget(parent), m_autoReplaceItems(DefaultAutoReplaceItems()), m_menu(std::make_unique<QMenu>())
{
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With the input method off, typed characters reach keyPressEvent through the event's text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    resize(121, 33);

    // The 8 × 8 tile is repainted on each paint while the box is read-only and then used as a
    // brush.
    m_pattern = QImage(8, 8, QImage::Format_RGB32);
    m_pattern.fill(Qt::white);

    // Each action checks Enabled again when it runs, not only when the menu is built.
    m_cutItem = m_menu->addAction(QStringLiteral("Cut"), this, [this] { if (Enabled()) CutToClipboard(); });
    m_copyItem = m_menu->addAction(QStringLiteral("Copy"), this, [this] { if (Enabled()) CopyToClipboard(); });
    m_pasteItem = m_menu->addAction(QStringLiteral("Paste"), this, [this] { if (Enabled()) PasteFromClipboard(); });
    m_clearItem = m_menu->addAction(QStringLiteral("Clear"), this, [this] { if (Enabled()) ClearSelection(); });
    m_menu->addSeparator();
    m_selectAllItem = m_menu->addAction(QStringLiteral("Select All"), this, [this] { if (Enabled()) SelectAll(); });
    // The menu items are enabled or disabled just before the menu shows, from the current
    // selection and clipboard.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TNuEdit::UpdateMenuItems);

    // Each timeout toggles the caret, so half the flash time gives one full on-off cycle per flash
    // period. The 100 ms floor also covers a flash time of zero or less.
    m_blinkTimer.setInterval(std::max(QApplication::cursorFlashTime() / 2, 100));
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_caretBlinkOn = !m_caretBlinkOn;
        update();
    });
}

TNuEdit::~TNuEdit() = default;

void TNuEdit::SetCaption(const QString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    Redraw();
}

void TNuEdit::SetText(const QString& value)
{
    if (value == m_text)
        return;
    m_text = value;
    // New text puts the caret, the selection end and the scroll position back at the first
    // position.
    m_caretPos = m_selEndPos = m_scrollPos = 1;
    Redraw();
    // OnChange is emitted for changes made in code as well as for typing.
    emit OnChange();
}

void TNuEdit::SetBorderColor(TColor value)
{
    if (value == m_borderColor)
        return;
    m_borderColor = value;
    Redraw();
}

void TNuEdit::SetBorderWidth(int value)
{
    if (value == m_borderWidth)
        return;
    m_borderWidth = value;
    Redraw();
}

void TNuEdit::SetEnabled(bool value)
{
    if (value == isEnabled())
        return;
    setEnabled(value);
    Redraw();
}

void TNuEdit::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    m_readOnly = value;
    Redraw();
}

void TNuEdit::SetTabStop(bool value)
{
    // StrongFocus adds Tab focus to click focus, and ClickFocus takes it away again.
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

QString TNuEdit::SelText() const
{
    // Positions are 1-based and QString indices are 0-based, hence the minus one.
    return m_text.mid(SelStart() - 1, SelEnd() - SelStart());
}

void TNuEdit::SetSelection(int a, int b)
{
    const int end = static_cast<int>(m_text.size()) + 1;
    // The pair (0, -1) selects everything. Other pairs are clamped into 1..length + 1; for
    // example, "abc" with (2, 99) gives caret 2 and end 4.
    if (a == 0 && b == -1) {
        m_caretPos = 1;
        m_selEndPos = end;
    } else {
        m_caretPos = std::clamp(a, 1, end);
        m_selEndPos = std::clamp(b, 1, end);
    }
    Redraw();
}

void TNuEdit::DeleteSelection()
{
    const int start = SelStart();
    // Both positions collapse to the start of the removed run. Callers do the repaint and emit
    // OnChange.
    m_text.remove(start - 1, SelEnd() - start);
    m_caretPos = m_selEndPos = start;
}

void TNuEdit::CutToClipboard()
{
    if (!SelectionExists())
        return;
    if (m_readOnly) {
        Beep();
        return;
    }
    // The clipboard receives the text before it is removed.
    QApplication::clipboard()->setText(SelText());
    DeleteSelection();
    Redraw();
    emit OnChange();
}

void TNuEdit::CopyToClipboard()
{
    if (SelectionExists())
        QApplication::clipboard()->setText(SelText());
}

void TNuEdit::PasteFromClipboard()
{
    if (m_readOnly) {
        Beep();
        return;
    }
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return;
    // The text is read only after the MIME check has confirmed there is text to paste.
    const QString pasted = QApplication::clipboard()->text();
    if (SelectionExists())
        DeleteSelection();
    // Any selection is already removed, so the pasted text goes in at the caret and the caret ends
    // up after it.
    m_text.insert(m_caretPos - 1, pasted);
    m_caretPos += static_cast<int>(pasted.size());
    m_selEndPos = m_caretPos;
    Redraw();
    emit OnChange();
}

void TNuEdit::ClearSelection()
{
    if (!SelectionExists())
        return;
    if (m_readOnly) {
        Beep();
        return;
    }
    DeleteSelection();
    Redraw();
    emit OnChange();
}

void TNuEdit::StepInteger(int delta)
{
    if (!IsDigitsOnly(m_text.toStdU16String(), u"-"))
        return;
    // 32-bit arithmetic that wraps, as the integer type of the text does.
    const auto value = static_cast<std::uint32_t>(StrToInt(m_text)) + static_cast<std::uint32_t>(delta);
    // Because of the wrap, 2147483647 + 1 becomes -2147483648.
    SetText(QString::number(static_cast<std::int32_t>(value)));
}

void TNuEdit::Beep()
{
    QApplication::beep();
}

// --- geometry ---------------------------------------------------------------

TColor TNuEdit::BandColor() const
{
    if (!isEnabled()) {
        // A disabled control keeps its hue but drops to zero saturation, which makes it grey.
        THSV hsv = RGBToHSV(TColorToRGB(m_borderColor));
        hsv.S = 0;
        return HSVToTColor(hsv);
    }
    if (hasFocus()) {
        // The complementary hue marks the focused control.
        THSV hsv = RGBToHSV(TColorToRGB(m_borderColor));
        // The hue is rounded to whole degrees and then turned: 200 gives 20.
        hsv.H = (RoundEven(hsv.H) + 180) % 360;
        return HSVToTColor(hsv);
    }
    return m_borderColor;
}

TNuEdit::TLayout TNuEdit::Layout() const
{
    const QFontMetrics metrics(font());
    // The input box starts after the caption width plus twice the border width, and it is inset by
    // the border on the other sides.
    return {metrics.horizontalAdvance(m_caption) + 2 * m_borderWidth, m_borderWidth, width() - m_borderWidth,
            height() - m_borderWidth};
}

QRect TNuEdit::InputRect() const
{
    const TLayout l = Layout();
    return QRect(l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top);
}

int TNuEdit::CharWidth(int index) const
{
    // Out-of-range positions measure 0, so loops that run to length + 1 add nothing for the end
    // position.
    if (index < 1 || index > m_text.size())
        return 0;
    return QFontMetrics(font()).horizontalAdvance(m_text[index - 1]);
}

int TNuEdit::RunWidth(int from, int to) const
{
    int total = 0;
    for (int i = from; i < to; ++i)
        total += CharWidth(i);
    return total;
}

// Characters from ScrollPos that fit into the input box; the first one that no
// longer fits is counted too and marks the text as overflowing.
int TNuEdit::VisibleCount(bool* overflow) const
{
    // The 4 pixels are the left padding that PaintBuffer, HitTest and CaretRect also add before
    // the first character.
    const int available = Layout().Width() - 4;
    int total = 0;
    int count = 0;
    *overflow = false;
    // On empty text the loop does not run, so the count is 0 and there is no overflow.
    for (int i = m_scrollPos; i <= m_text.size(); ++i) {
        total += CharWidth(i);
        ++count;
        if (total > available) {
            *overflow = true;
            break;
        }
    }
    return count;
}

// The position before the character under x, whichever half of it is hit.
int TNuEdit::HitTest(int x) const
{
    // With characters 10 pixels wide and the scroll at 1, an offset of 15 is passed at character
    // 2, which returns 2.
    const int offset = x - Layout().Left - 4;
    int total = 0;
    for (int i = m_scrollPos; i <= m_text.size(); ++i) {
        total += CharWidth(i);
        if (total > offset)
            return i;
    }
    // Past the last character, the hit lands at the end position.
    return static_cast<int>(m_text.size()) + 1;
}

int TNuEdit::WordStart() const
{
    // The scan goes left from the character before m_selEndPos and returns the position of the
    // first non-word character, so the delimiter is included. In "ab cd" with m_selEndPos 5, it
    // stops at the space and returns 3.
    for (int i = m_selEndPos - 1; i >= 1; --i)
        if (!IsWordCharacter(m_text[i - 1]))
            return i;
    return 1;
}

int TNuEdit::WordEnd() const
{
    // The scan starts one character past m_selEndPos and returns the position before the next
    // delimiter. In "ab cd" from 1, it returns 3.
    for (int i = m_selEndPos + 1; i <= m_text.size(); ++i)
        if (!IsWordCharacter(m_text[i - 1]))
            return i;
    return static_cast<int>(m_text.size()) + 1;
}

QRect TNuEdit::CaretRect() const
{
    if (!m_caretShown)
        return {};
    const QFontMetrics metrics(font());
    const int caretHeight = metrics.height();
    int caretWidth = 2;
    // In overwrite mode the caret is as wide as the character it covers; at the end of the text it
    // stays 2 pixels wide.
    if (m_overwrite && m_selEndPos <= m_text.size())
        caretWidth = CharWidth(m_selEndPos);
    const int x = Layout().Left + 4 + RunWidth(m_scrollPos, m_selEndPos);
    // The caret is one text line tall and centred vertically.
    return QRect(x, (height() - caretHeight) / 2, caretWidth, caretHeight);
}

// --- painting ---------------------------------------------------------------

void TNuEdit::Redraw()
{
    update();
    PlaceCaret();
}

void TNuEdit::PlaceCaret()
{
    if (!isEnabled())
        return;
    // When the caret is left of the view, the scroll leaves six characters before it, but never
    // goes below 1: end 10 gives scroll 4.
    if (m_selEndPos < m_scrollPos) {
        m_scrollPos = std::max(m_selEndPos - 6, 1);
        update();
    }
    bool overflow = false;
    const int count = VisibleCount(&overflow);
    const int length = static_cast<int>(m_text.size());
    if (overflow && m_scrollPos + count - 1 < m_selEndPos) {
        // Scroll right by the width hidden between the visible part and the
        // caret, plus six characters of look-ahead.
        const int need = RunWidth(m_scrollPos + count - 1, m_selEndPos + 1);
        int total = 0;
        int found = 0;
        for (int i = m_scrollPos; i <= length; ++i) {
            total += CharWidth(i);
            if (total >= need) {
                found = i;
                break;
            }
        }
        // found stays 0 when no run from the scroll position is wide enough; the view then steps
        // six characters instead.
        m_scrollPos = found ? std::min(found + 6, length + 1) : std::min(m_scrollPos + 6, length + 1);
        update();
    }
    // The caret shows only while focused, and each placement restarts it in the on phase.
    m_caretShown = hasFocus();
    m_caretBlinkOn = true;
    if (m_caretShown)
        m_blinkTimer.start();
    update();
}

void TNuEdit::PaintBuffer()
{
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_RGB32);
    QPainter p(&m_buffer);
    p.setFont(font());
    const QFontMetrics metrics(font());
    // The whole background, caption strip included, takes the band colour, which reflects focus
    // and the enabled state.
    const TColor bg = BandColor();
    const THSL hsl = RGBToHSL(TColorToRGB(bg));

    p.fillRect(rect(), ToQColor(bg));
    // The caption is drawn in white or black, whichever contrasts with the band.
    p.setPen(IsDarkColor(bg) ? Qt::white : Qt::black);
    p.drawText(m_borderWidth, (height() - metrics.height()) / 2 + metrics.ascent(), m_caption);

    const TLayout l = Layout();
    const QRect input(l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top);
    if (m_readOnly) {
        // Checkered box: the top-left and bottom-right quarters of an 8 × 8 tile
        // take a light tint of the band colour.
        const QColor tint = ToQColor(HSLToTColor({hsl.H, hsl.S, (hsl.L + 5) / 6}));
        QPainter tile(&m_pattern);
        tile.fillRect(0, 0, 8, 8, Qt::white);
        tile.fillRect(0, 0, 4, 4, tint);
        tile.fillRect(4, 4, 4, 4, tint);
        // The tile's painter is ended before the image is used as a brush.
        tile.end();
        p.fillRect(input, QBrush(m_pattern));
    } else {
        p.fillRect(input, Qt::white);
    }

    const int textY = (height() - metrics.height()) / 2 + metrics.ascent();
    const auto drawRun = [&](int from, int to, int x) {
        for (int i = from; i < to; ++i) {
            // Each character is drawn on its own, at positions summed from CharWidth, so the text
            // lines up exactly with HitTest and CaretRect.
            p.drawText(x, textY, QString(m_text[i - 1]));
            x += CharWidth(i);
        }
    };
    const int length = static_cast<int>(m_text.size());
    p.setClipRect(input);
    p.setPen(Qt::black);
    // All text from the scroll position on is drawn, and the clip cuts off whatever runs past the
    // box.
    drawRun(m_scrollPos, length + 1, l.Left + 4);

    bool overflow = false;
    const int count = VisibleCount(&overflow);
    // The highlight is drawn only when the selection overlaps the visible range.
    if (SelectionExists() && SelEnd() >= m_scrollPos && SelStart() <= m_scrollPos + count) {
        const int from = std::max(SelStart(), m_scrollPos);
        // When the selection starts before the scroll position, RunWidth returns 0 and the
        // highlight starts at the left padding.
        const int x1 = l.Left + 4 + RunWidth(m_scrollPos, SelStart());
        const int x2 = x1 + RunWidth(from, SelEnd());
        const QRect selection = QRect(QPoint(x1, l.Top), QPoint(x2 - 1, l.Bottom - 1)).intersected(input);
        // The highlight lightness lies halfway between the band's and white: L = 0.4 gives 0.7.
        p.fillRect(selection, ToQColor(HSLToTColor({hsl.H, hsl.S, (hsl.L + 1) / 2})));
        p.setClipRect(selection);
        // The selected characters are drawn again, clipped to the highlight, because the fill
        // covered them.
        drawRun(from, SelEnd(), x1);
    }
}

void TNuEdit::paintEvent(QPaintEvent*)
{
    PaintBuffer();
    QPainter p(this);
    p.drawImage(0, 0, m_buffer);
    if (m_caretShown && m_caretBlinkOn) {
        // XOR with white inverts the pixels under the caret, so it shows against any background.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(CaretRect(), Qt::white);
    }
}

void TNuEdit::resizeEvent(QResizeEvent*)
{
    m_buffer = QImage(size(), QImage::Format_RGB32);
    // A new width changes how much text fits, so the scroll position is checked again.
    PlaceCaret();
}

void TNuEdit::changeEvent(QEvent* event)
{
    // A font change alters the character widths, so the layout and the scroll are recomputed.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        Redraw();
    QWidget::changeEvent(event);
}

void TNuEdit::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    Redraw();
}

void TNuEdit::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_caretShown = false;
    m_blinkTimer.stop();
    update();
}

// --- keyboard ---------------------------------------------------------------

void TNuEdit::keyPressEvent(QKeyEvent* event)
{
    // Only the default branch of HandleKey allows character input, so every key starts with it
    // disallowed.
    m_charInputAllowed = false;
    event->accept();
    if (!isEnabled())
        return;
    bool consumed = false;
    try {
        // A handler that throws Exception gets its message reported, and the key is dropped.
        consumed = HandleKey(event);
    } catch (const Exception& error) {
        ReportError(QString::fromStdString(error.what()));
        return;
    }
    // Keys that HandleKey consumed, such as the Ctrl shortcuts, are not passed on through
    // OnKeyDown.
    if (!consumed)
        emit OnKeyDown(event->key(), event->modifiers());
    if (!m_charInputAllowed)
        return;
    // Control characters below space and DEL are filtered out, and each remaining character is
    // inserted separately.
    for (const QChar c : event->text())
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            InsertCharacter(c);
}

bool TNuEdit::HandleKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    const int length = static_cast<int>(m_text.size());

    // These shortcuts return true, so they never reach OnKeyDown.
    if (ctrl) {
        switch (event->key()) {
        case Qt::Key_A: SelectAll(); return true;
        case Qt::Key_C: CopyToClipboard(); return true;
        case Qt::Key_V: PasteFromClipboard(); return true;
        case Qt::Key_X: CutToClipboard(); return true;
        default: break;
        }
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (m_readOnly) {
            Beep();
            return true;
        }
        if (SelectionExists()) {
            DeleteSelection();
            Redraw();
            return true;
        }
        // At the first position there is nothing to delete, but the key still counts as consumed.
        if (m_caretPos == 1)
            return true;
        // This deletes back to WordStart, delimiter included: "ab cd" with the caret at 6 becomes
        // "ab" with the caret at 3.
        if (ctrl) {
            const int start = WordStart();
            m_text.remove(start - 1, m_caretPos - start);
            m_caretPos = start;
        } else {
            m_text.remove(m_caretPos - 2, 1);
            --m_caretPos;
        }
        m_selEndPos = m_caretPos;
        Redraw();
        emit OnChange();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves the focus forward and Shift+Enter moves it back.
        if (EnterMeansTab)
            focusNextPrevChild(!shift);
        return false;
    case Qt::Key_Escape:
        return false;
    case Qt::Key_End:
        // At the end with no selection there is nothing to do, so the key counts as consumed.
        if (m_selEndPos == length + 1 && !SelectionExists())
            return true;
        m_selEndPos = length + 1;
        if (!shift)
            m_caretPos = m_selEndPos;
        Redraw();
        return false;
    case Qt::Key_Home:
        if (m_selEndPos == 1 && !SelectionExists())
            return true;
        m_selEndPos = 1;
        if (!shift)
            m_caretPos = m_selEndPos;
        Redraw();
        return false;
    case Qt::Key_Left:
        if (m_selEndPos == 1 && !SelectionExists())
            return true;
        m_selEndPos = std::max(ctrl ? WordStart() : m_selEndPos - 1, 1);
        if (!shift)
            m_caretPos = m_selEndPos;
        Redraw();
        return false;
    case Qt::Key_Right:
        // Right has no early return; at the end it is clamped to length + 1 and still redraws.
        m_selEndPos = std::min(ctrl ? WordEnd() : m_selEndPos + 1, length + 1);
        if (!shift)
            m_caretPos = m_selEndPos;
        Redraw();
        return false;
    case Qt::Key_Up:
        // Up and Down step the text by one when it holds an integer.
        StepInteger(1);
        return false;
    case Qt::Key_Down:
        StepInteger(-1);
        return false;
    case Qt::Key_Insert:
        m_overwrite = !m_overwrite;
        Redraw();
        return false;
    case Qt::Key_Delete:
        if (m_readOnly) {
            Beep();
            return true;
        }
        if (SelectionExists()) {
            DeleteSelection();
            Redraw();
            return true;
        }
        // Past the last character there is nothing to delete.
        if (m_caretPos > length)
            return true;
        if (ctrl) {
            // The caret stays put and the delimiter stays in place: "ab cd" with the caret at 1
            // becomes " cd".
            const int end = WordEnd();
            m_text.remove(m_caretPos - 1, end - m_caretPos);
        } else {
            m_text.remove(m_caretPos - 1, 1);
        }
        Redraw();
        emit OnChange();
        return false;
    default:
        // Plain Ctrl combinations type nothing, but Ctrl+Alt still types, which is what some
        // keyboards send for AltGr.
        m_charInputAllowed = !(ctrl && !alt);
        return false;
    }
}

void TNuEdit::InsertCharacter(QChar c)
{
    if (m_readOnly) {
        Beep();
        return;
    }
    // A selection is replaced by the typed character; in overwrite mode the character under the
    // caret goes first.
    if (SelectionExists())
        DeleteSelection();
    else if (m_overwrite && m_caretPos <= m_text.size())
        m_text.remove(m_caretPos - 1, 1);

    // A quick repeat of "*" or "-" replaces the glyph just typed by the next
    // one of its cycle: * gives ⋅, ×, *, ⋅, … and - gives −, -, −, …
    const auto replacePrevious = [this] {
        // The previous glyph is replaced only when it is the one the cycle expects, so a moved
        // caret just inserts.
        if (m_caretPos > 1 && m_text[m_caretPos - 2] == m_previousToggle) {
            m_text.remove(m_caretPos - 2, 1);
            --m_caretPos;
            --m_selEndPos;
        }
    };
    // The cycle applies only in insert mode. m_toggleIndex is shared with the minus cycle, and
    // each fresh press resets it to 1.
    if (ToggleAsterisk && !m_overwrite && c == u'*') {
        const std::uint32_t t = m_clock();
        // The unsigned difference stays correct even when the clock value wraps.
        if (t - m_lastAsterisk >= kTogglePause) {
            // A fresh press types ⋅ and sets the index to 1, so the next quick press turns it into
            // ×.
            m_toggleIndex = 1;
            c = kDotOperator;
        } else {
            switch (m_toggleIndex) {
            case 0: c = kDotOperator; m_previousToggle = u'*'; break;
            case 1: c = kMultiplication; m_previousToggle = kDotOperator; break;
            case 2: c = u'*'; m_previousToggle = kMultiplication; break;
            default: break;
            }
            replacePrevious();
            m_toggleIndex = (m_toggleIndex + 1) % 3;
        }
        m_lastAsterisk = t;
    }
    if (ToggleMinus && !m_overwrite && c == u'-') {
        const std::uint32_t t = m_clock();
        if (t - m_lastMinus >= kTogglePause) {
            m_toggleIndex = 1;
            c = kMinusSign;
        } else {
            switch (m_toggleIndex) {
            case 0: c = kMinusSign; m_previousToggle = u'-'; break;
            case 1: c = u'-'; m_previousToggle = kMinusSign; break;
            default: break;
            }
            replacePrevious();
            m_toggleIndex = (m_toggleIndex + 1) % 2;
        }
        m_lastMinus = t;
    }

    // The character is inserted after any toggle replacement, at the caret position that
    // replacement may have moved back.
    m_text.insert(m_caretPos - 1, c);
    ++m_caretPos;
    m_selEndPos = m_caretPos;
    Redraw();
    // Auto-replace runs after the insertion, so the trigger is already in the text.
    if (AutoReplace && IsTriggerCharacter(c))
        RunAutoReplace();
    emit OnChange();
    emit OnKeyPress(c);
}

// The command must end right before the trigger just typed; the trigger stays.
void TNuEdit::RunAutoReplace()
{
    // The caret sits just after the trigger. For "xalpha " with the caret at 8, six characters
    // come before the space.
    const int before = m_caretPos - 2;  // characters preceding the trigger
    // The first entry in table order whose key ends right before the trigger wins, and only one
    // replacement is made.
    for (std::size_t i = 0; i < m_autoReplaceItems.Count(); ++i) {
        const QString key = QString::fromStdU16String(m_autoReplaceItems.Key(i));
        const int keyLength = static_cast<int>(key.size());
        if (keyLength > before || QStringView(m_text).mid(before - keyLength, keyLength) != key)
            continue;
        const QString value = QString::fromStdU16String(m_autoReplaceItems.Value(i));
        m_text.replace(before - keyLength, keyLength, value);
        // The caret moves by the change in length, for example 8 − 5 + 1 = 4 for a five-letter key
        // and a one-character value.
        m_caretPos = m_caretPos - keyLength + static_cast<int>(value.size());
        m_selEndPos = m_caretPos;
        Redraw();
        return;
    }
}

// --- mouse and menu ---------------------------------------------------------

void TNuEdit::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (!isEnabled())
        return;
    // The guard set by mouseDoubleClickEvent swallows exactly one press, so the word selection
    // stays.
    if (m_doubleClickGuard) {
        m_doubleClickGuard = false;
        return;
    }
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    const int x = static_cast<int>(event->position().x());
    // Only left clicks at or right of the input box's left edge place the caret.
    if (event->button() == Qt::LeftButton && Layout().Left <= x && x <= width()) {
        m_selEndPos = HitTest(x);
        // Shift+click moves only the selection end, which extends the selection from the caret.
        if (!event->modifiers().testFlag(Qt::ShiftModifier))
            m_caretPos = m_selEndPos;
        Redraw();
    }
}

void TNuEdit::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!isEnabled())
        return;
    const QPoint pos = event->position().toPoint();
    const TLayout l = Layout();
    const bool inside = l.Left <= pos.x() && pos.x() <= l.Right && l.Top <= pos.y() && pos.y() <= l.Bottom;
    // The cursor becomes an I-beam only over the input box.
    setCursor(inside ? Qt::IBeamCursor : Qt::ArrowCursor);
    // Dragging with the left button held moves the selection end.
    if (event->buttons().testFlag(Qt::LeftButton)) {
        m_selEndPos = HitTest(pos.x());
        Redraw();
    }
}

// Selects the word around the pointer. The press that follows a double click
// in the event order must leave this selection alone, hence the guard.
void TNuEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton) {
        const int start = WordStart();
        // WordStart returns the delimiter's position, so one is added to leave the delimiter out,
        // except at the start of the text.
        const int selStart = start > 1 ? start + 1 : start;
        const int selEnd = WordEnd();
        m_caretPos = selStart;
        m_selEndPos = selEnd;
        Redraw();
        m_doubleClickGuard = true;
    }
    // This call finds the guard just set and returns after the base handler. When the guard was
    // not set, it handles the press normally.
    mousePressEvent(event);
}

void TNuEdit::UpdateMenuItems()
{
    const bool enabled = isEnabled();
    // Paste is enabled only when the clipboard holds text.
    const bool hasText = QApplication::clipboard()->mimeData() && QApplication::clipboard()->mimeData()->hasText();
    m_selectAllItem->setEnabled(!m_text.isEmpty() && enabled);
    m_cutItem->setEnabled(SelectionExists() && enabled && !m_readOnly);
    m_clearItem->setEnabled(SelectionExists() && enabled && !m_readOnly);
    m_copyItem->setEnabled(SelectionExists() && enabled);
    m_pasteItem->setEnabled(hasText && enabled && !m_readOnly);
}

void TNuEdit::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->exec(event->globalPos());
}
