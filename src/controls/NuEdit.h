#pragma once

#include <cstdint>
#include <memory>

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "common/Colors.h"
#include "common/KeyValList.h"
#include "controls/QtHelpers.h"

class QMenu;
class QAction;

// A single-line editor for mathematical input that paints everything itself:
// a caption on a coloured band, a white input box, its own caret and selection.
// Typed commands such as "\alpha" become their symbol when a delimiter follows.
//
// Positions are 1-based indices of UTF-16 code units: 1 is before the first
// character, Length + 1 after the last. CaretPos is the selection anchor (typing
// inserts there) and SelEndPos the moving end, where the caret is drawn.
class TNuEdit : public QWidget {
    Q_OBJECT

public:
    static constexpr TColor kDefaultBorderColor = 0xFF7C51;

    explicit TNuEdit(QWidget* parent = nullptr);
    ~TNuEdit() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    QString Text() const { return m_text; }
    void SetText(const QString& value);
    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool value);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);
    void SetTabStop(bool value);

    bool EnterMeansTab = false;
    bool ToggleAsterisk = false;
    bool ToggleMinus = false;
    bool AutoReplace = true;
    TKeyValList& AutoReplaceItems() { return m_autoReplaceItems; }

    bool SelectionExists() const { return m_caretPos != m_selEndPos; }
    int CaretPos() const { return m_caretPos; }
    int SelEndPos() const { return m_selEndPos; }
    int ScrollPos() const { return m_scrollPos; }
    QString SelText() const;
    bool Overwrite() const { return m_overwrite; }

    // Selection and clipboard commands, as the context menu and the keyboard use them.
    // SetSelection(0, -1) selects everything; other positions are clamped to 1 … Length + 1.
    void SetSelection(int a, int b);
    void SelectAll() { SetSelection(0, -1); }
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearSelection();

    // Up/Down: adds delta to a text of digits and "-" read as a 32-bit integer.
    // Raises EConvertError when the text is not such an integer.
    void StepInteger(int delta);

    // The millisecond source of the "*" and "-" toggles.
    void SetClock(TMillisecondClock clock) { m_clock = std::move(clock); }

    QMenu* ContextMenu() const { return m_menu.get(); }
    // The caret block in client coordinates (empty while there is none).
    QRect CaretRect() const;
    // The input box as the last paint laid it out.
    QRect InputRect() const;

signals:
    void OnChange();
    // Keys the control leaves to others, after its own action.
    void OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OnKeyPress(QChar c);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct TLayout {
        int Left, Top, Right, Bottom;  // right and bottom exclusive
        int Width() const { return Right - Left; }
    };

    TColor BandColor() const;
    TLayout Layout() const;
    int CharWidth(int index) const;  // index 1-based; 0 beyond the text
    int RunWidth(int from, int to) const;  // characters from … to − 1
    int VisibleCount(bool* overflow) const;
    int HitTest(int x) const;
    int WordStart() const;
    int WordEnd() const;
    int SelStart() const { return std::min(m_caretPos, m_selEndPos); }
    int SelEnd() const { return std::max(m_caretPos, m_selEndPos); }
    void DeleteSelection();
    void Redraw();
    void PlaceCaret();
    void PaintBuffer();
    void InsertCharacter(QChar c);
    void RunAutoReplace();
    void UpdateMenuItems();
    bool HandleKey(QKeyEvent* event);  // true when the key is consumed
    void Beep();

    QString m_caption;
    QString m_text;
    TColor m_borderColor = kDefaultBorderColor;
    int m_borderWidth = 3;
    bool m_readOnly = false;
    TKeyValList m_autoReplaceItems;

    int m_caretPos = 1;
    int m_selEndPos = 1;
    int m_scrollPos = 1;
    bool m_overwrite = false;
    bool m_caretShown = false;
    bool m_caretBlinkOn = true;
    bool m_charInputAllowed = false;
    bool m_doubleClickGuard = false;
    QImage m_buffer;
    std::uint32_t m_lastMinus = 0;
    int m_toggleIndex = 0;
    std::uint32_t m_lastAsterisk = 0;
    QChar m_previousToggle;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_cutItem = nullptr;
    QAction* m_copyItem = nullptr;
    QAction* m_pasteItem = nullptr;
    QAction* m_clearItem = nullptr;
    QAction* m_selectAllItem = nullptr;
    QImage m_pattern;
    QTimer m_blinkTimer;
    TMillisecondClock m_clock = SystemMillisecondClock();
};
