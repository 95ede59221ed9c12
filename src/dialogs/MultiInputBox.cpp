#include "dialogs/MultiInputBox.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <optional>

#include "controls/QtHelpers.h"

namespace {

constexpr int kBoxWidth = 512;

// The parts of the open box. Only one box is open at a time, and each lives
// only as long as the call that shows it.
struct TBoxParts {
    QDialog* Form = nullptr;
    QLabel* PromptLabel = nullptr;
    QLineEdit* ValueEdit = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QWidget* HeaderShape = nullptr;
    int LowerBound = 0;
    int UpperBound = 0;
};

// A 32-bit decimal integer: an optional sign and at least one digit, nothing
// else (no blanks); nothing when the text is not one or does not fit.
std::optional<int> ParseInt32(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a magnitude in 64 bits; stops as soon as it exceeds 2^31.
    constexpr long long limit = 1LL << 31;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// Keeps typed characters other than digits out of the edit; editing keys
// (Backspace, Delete, arrows, shortcuts) pass.
class TDigitsOnlyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            for (const QChar c : typed)
                if (c.isPrint() && !(c >= u'0' && c <= u'9'))
                    return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Lays the box out in its fixed-size frame: prompt and edit on a white band,
// the OK and Cancel buttons at the bottom right on the normal face colour.
// `note` (when given) is shown under the edit, e.g. the range it accepts.
void BuildBoxForm(TBoxParts& parts, const QString& caption, const QString& prompt, const QString& note = {})
{
    QDialog& form = *parts.Form;
    form.setWindowTitle(caption);
    const int clientWidth = kBoxWidth;

    parts.PromptLabel = new QLabel(prompt, &form);
    parts.PromptLabel->setObjectName(QStringLiteral("PromptLabel"));
    parts.PromptLabel->setTextFormat(Qt::PlainText);
    parts.PromptLabel->setGeometry(8, 8, clientWidth - 16, parts.PromptLabel->sizeHint().height());

    parts.ValueEdit = new QLineEdit(&form);
    parts.ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
    const QRect label = parts.PromptLabel->geometry();
    parts.ValueEdit->setGeometry(8, label.y() + label.height() + 8, clientWidth - 16,
                                 parts.ValueEdit->sizeHint().height());

    parts.OKButton = new QPushButton(QStringLiteral("OK"), &form);
    parts.OKButton->setObjectName(QStringLiteral("OKButton"));
    parts.OKButton->setDefault(true);
    QObject::connect(parts.OKButton, &QPushButton::clicked, &form, &QDialog::accept);

    // Esc and the window frame's close button reject the dialog as well.
    parts.CancelButton = new QPushButton(QStringLiteral("Cancel"), &form);
    parts.CancelButton->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(parts.CancelButton, &QPushButton::clicked, &form, &QDialog::reject);

    QRect edit = parts.ValueEdit->geometry();
    if (!note.isEmpty()) {
        auto* noteLabel = new QLabel(note, &form);
        noteLabel->setObjectName(QStringLiteral("RangeLabel"));
        noteLabel->setTextFormat(Qt::PlainText);
        noteLabel->setGeometry(8, edit.y() + edit.height() + 4, clientWidth - 16, noteLabel->sizeHint().height());
        edit = edit.united(noteLabel->geometry());
    }
    const QSize cancelSize = parts.CancelButton->sizeHint();
    const QSize okSize = parts.OKButton->sizeHint();
    const int buttonTop = edit.y() + edit.height() + 16;
    const int cancelLeft = clientWidth - cancelSize.width() - 8;
    parts.CancelButton->setGeometry(cancelLeft, buttonTop, cancelSize.width(), cancelSize.height());
    parts.OKButton->setGeometry(cancelLeft - okSize.width() - 4, buttonTop, okSize.width(), okSize.height());
    form.setFixedSize(clientWidth, buttonTop + okSize.height() + 8);
    // Centred on the owner explicitly: the window frame is not known before the
    // box is shown, and guessing one would put the box off centre.
    if (const QWidget* owner = form.parentWidget()) {
        QRect placed = form.geometry();
        placed.moveCenter(owner->window()->frameGeometry().center());
        form.move(placed.topLeft());
    }

    parts.HeaderShape = new QWidget(&form);
    parts.HeaderShape->setObjectName(QStringLiteral("HeaderShape"));
    QPalette white = parts.HeaderShape->palette();
    white.setColor(QPalette::Window, Qt::white);
    parts.HeaderShape->setPalette(white);
    parts.HeaderShape->setAutoFillBackground(true);
    parts.HeaderShape->setGeometry(0, 0, clientWidth, buttonTop - 8);
    parts.HeaderShape->lower();
}

void IntegerEditChange(const TBoxParts& parts)
{
    const std::optional<int> n = ParseInt32(parts.ValueEdit->text());
    parts.OKButton->setEnabled(n && parts.LowerBound <= *n && *n <= parts.UpperBound);
}

// Shows the laid-out box with the edit's text selected, so typing replaces it.
bool ShowBox(TBoxParts& parts)
{
    parts.ValueEdit->selectAll();
    parts.ValueEdit->setFocus();
    return parts.Form->exec() == QDialog::Accepted;
}

// OK asks `check` first; a text it refuses keeps the box open and is marked
// until it changes.
void CheckBeforeOK(const TBoxParts& parts, const TMultiInputBox::TTextCheck& check)
{
    QLineEdit* edit = parts.ValueEdit;
    QObject::disconnect(parts.OKButton, &QPushButton::clicked, parts.Form, &QDialog::accept);
    QObject::connect(parts.OKButton, &QPushButton::clicked, parts.Form, [parts, check, edit] {
        const QString error = check(edit->text());
        if (error.isEmpty()) {
            parts.Form->accept();
            return;
        }
        edit->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid red; background: #FFE8E8; }"));
        edit->setToolTip(error);
        ReportError(error);
        parts.Form->activateWindow();
        edit->setFocus();
        edit->selectAll();
    });
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
        edit->setStyleSheet({});
        edit->setToolTip({});
    });
}

}  // namespace

bool TMultiInputBox::TextInputBox(QWidget* Owner, const QString& Caption, const QString& Prompt, QString& Value,
                                  const TTextCheck& Check)
{
    QDialog form(Owner);
    TBoxParts parts;
    parts.Form = &form;
    BuildBoxForm(parts, Caption, Prompt);
    parts.ValueEdit->setText(Value);
    if (Check)
        CheckBeforeOK(parts, Check);
    if (!ShowBox(parts))
        return false;
    Value = parts.ValueEdit->text();
    return true;
}

bool TMultiInputBox::IntegerInputBox(QWidget* Owner, const QString& Caption, const QString& Prompt, int Min, int Max,
                                     int& Value)
{
    QDialog form(Owner);
    TBoxParts parts;
    parts.Form = &form;
    parts.LowerBound = Min;
    parts.UpperBound = Max;
    BuildBoxForm(parts, Caption, Prompt,
                 Min <= Max ? QStringLiteral("A whole number from %1 to %2.").arg(Min).arg(Max) : QString());
    TDigitsOnlyFilter digitsOnly;
    parts.ValueEdit->installEventFilter(&digitsOnly);
    parts.ValueEdit->setText(QString::number(Value));
    // Attached after the first text is set: the value shown at first is not
    // checked, and OK stays enabled until the user changes the text.
    QObject::connect(parts.ValueEdit, &QLineEdit::textChanged, &form, [&parts] { IntegerEditChange(parts); });
    if (!ShowBox(parts))
        return false;
    const std::optional<int> entered = ParseInt32(parts.ValueEdit->text());
    // OK is enabled only for an integer in range or for the untouched first text.
    Q_ASSERT(entered);
    if (!entered)
        return false;
    Value = *entered;
    return true;
}
