#pragma once

// Driving the main window as a user would: its actions, its modal boxes and
// its save dialog, on the test's own display.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "dialogs/GifSettingsDialog.h"
#include "dialogs/ParametersDialog.h"
#include "main/AnalysisWindows.h"
#include "main/BallAnimation.h"
#include "main/MainComputation.h"
#include "main/MainSeparation.h"
#include "main/MainWindow.h"
#include "main/RecordingSession.h"

// Qt's file dialog remembers its folders in the user's settings: the tests keep
// theirs apart from the user's.
inline const bool g_qtTestSettings = [] {
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();

using TModalAnswer = std::function<void(QWidget*)>;

// Answers the modal windows that open from now on, one answer each, in order.
// Each answer runs once its window shows; answers left over are dropped with
// the returned object.
class TModalAnswers {
public:
    explicit TModalAnswers(std::vector<TModalAnswer> answers) : m_answers(std::move(answers))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start();
    }
    bool AllAnswered() const { return m_next == m_answers.size(); }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last || m_next == m_answers.size())
            return;
        m_last = modal;
        m_answers[m_next++](modal);
    }

    std::vector<TModalAnswer> m_answers;
    std::size_t m_next = 0;
    QPointer<QWidget> m_last;
    QTimer m_poll;
};

// Types `text` into an input box and closes it with OK or Cancel; `shown`
// receives the text the box showed first, `okEnabled` whether OK was enabled
// with the typed text.
inline TModalAnswer TypeIntoBox(const QString& text, bool ok = true, QString* shown = nullptr,
                                bool* okEnabled = nullptr)
{
    return [=](QWidget* box) {
        auto* edit = box->findChild<QLineEdit*>(QStringLiteral("ValueEdit"));
        auto* okButton = box->findChild<QPushButton*>(QStringLiteral("OKButton"));
        if (!edit || !okButton) {
            ADD_FAILURE() << "not an input box: " << box->metaObject()->className();
            box->close();
            return;
        }
        if (shown)
            *shown = edit->text();
        edit->setText(text);
        if (okEnabled)
            *okEnabled = okButton->isEnabled();
        if (ok)
            okButton->click();
        else
            box->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    };
}

// Confirms an input box with OK without touching its text.
inline TModalAnswer ConfirmUnchanged(QString* shown = nullptr)
{
    return [=](QWidget* box) {
        if (shown)
            *shown = box->findChild<QLineEdit*>(QStringLiteral("ValueEdit"))->text();
        box->findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
    };
}

// `window` as the file dialog it should be; null, with a test failure and
// the window closed, when it is another window.
inline QFileDialog* ExpectFileDialog(QWidget* window)
{
    auto* dialog = qobject_cast<QFileDialog*>(window);
    if (!dialog) {
        ADD_FAILURE() << "not a file dialog: " << window->metaObject()->className();
        window->close();
    }
    return dialog;
}

// Chooses `fileName` in the save dialog (after choosing `filter`, when given) and saves.
inline TModalAnswer SaveAs(const QString& fileName, const QString& filter = {})
{
    return [=](QWidget* window) {
        QFileDialog* dialog = ExpectFileDialog(window);
        if (!dialog)
            return;
        if (!filter.isEmpty()) {
            // As a user does: the file type box, moved down to the filter.
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            while (types->currentText() != filter && types->currentIndex() + 1 < types->count())
                QTest::keyClick(types, Qt::Key_Down);
            ASSERT_EQ(types->currentText(), filter);
        }
        dialog->selectFile(fileName);
        static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    };
}

// Fills the parameters dialog (given texts; an empty optional leaves a field
// as shown) and confirms it with OK; `shown` receives the texts it opened with.
inline TModalAnswer SetParameters(std::optional<QString> sigma, std::optional<QString> rho = {},
                                  std::optional<QString> beta = {}, QStringList* shown = nullptr)
{
    return [=](QWidget* window) {
        auto* dialog = qobject_cast<TparamsFrm*>(window);
        if (!dialog) {
            ADD_FAILURE() << "not the parameters dialog: " << window->metaObject()->className();
            window->close();
            return;
        }
        if (shown)
            *shown = {dialog->eSigma.Text(), dialog->eRho.Text(), dialog->eBeta.Text()};
        if (sigma)
            dialog->eSigma.SetText(*sigma);
        if (rho)
            dialog->eRho.SetText(*rho);
        if (beta)
            dialog->eBeta.SetText(*beta);
        // Confirmed after this answer returns, so that an error box it raises gets answered in turn.
        QTimer::singleShot(0, dialog, [dialog] { dialog->done(ModalResults::mrOk); });
    };
}

inline TModalAnswer Dismiss(QString* title = nullptr, QString* text = nullptr)
{
    return [=](QWidget* window) {
        if (title)
            *title = window->windowTitle();
        if (text) {
            for (const QObject* child : window->findChildren<QObject*>())
                if (const QVariant value = child->property("text"); value.isValid())
                    *text += value.toString() + u'\n';
        }
        qobject_cast<QDialog*>(window) ? qobject_cast<QDialog*>(window)->reject() : (void)window->close();
    };
}

// Answers the settings dialog: `shown` receives what it showed and
// `okEnabled` whether "Create GIF" could be pressed; then `edit` changes it
// and OK (or Cancel) closes it.
inline TModalAnswer AnswerSettings(std::function<void(TGIFfrm&)> edit, bool ok = true,
                                   TGIFSettings* shown = nullptr, bool* okEnabled = nullptr)
{
    return [=](QWidget* window) {
        auto* form = dynamic_cast<TGIFfrm*>(window);
        if (!form) {
            ADD_FAILURE() << "not the settings dialog: " << window->metaObject()->className();
            window->close();
            return;
        }
        if (shown)
            *shown = form->Settings();
        if (okEnabled)
            *okEnabled = form->btnOk.isEnabled();
        if (edit)
            edit(*form);
        // Pressed once this answer has returned: a refusal opens a message
        // box of its own, which the next answer must be free to take.
        QPushButton* button = ok ? &form->btnOk : &form->btnCancel;
        QTimer::singleShot(0, button, [button] { button->click(); });
    };
}

// A window that should not open; it is closed so the test goes on.
inline TModalAnswer Unexpected(const char* when)
{
    return [=](QWidget* window) {
        QString text;
        Dismiss(nullptr, &text)(window);
        ADD_FAILURE() << "a " << window->metaObject()->className() << " opened " << when << ": "
                      << text.toStdString();
    };
}

inline QAction* FindAction(const TmainFrm& window, const char* name)
{
    return window.findChild<QAction*>(QString::fromLatin1(name));
}

inline QTimer* FindTimer(const TmainFrm& window, const char* name)
{
    return window.findChild<QTimer*>(QString::fromLatin1(name));
}

// Triggers the action and waits until every answer was used (dialogs closed).
inline void Trigger(TmainFrm& window, const char* name)
{
    QAction* action = FindAction(window, name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}

// A shown, activated main window whose first computation is done, of the
// trajectory the command line would ask for with `request`.
inline std::unique_ptr<TmainFrm> StartedMainWindow(const std::optional<TTrajectoryRequest>& request = {})
{
    auto window = std::make_unique<TmainFrm>();
    if (request)
        window->Parts().Computation->SetStartRequest(*request);
    window->show();
    window->activateWindow();
    const bool computed = QTest::qWaitFor([&] { return window->Model().Points.Vectors.size() > 0; }, 10000);
    EXPECT_TRUE(computed) << "no computation after activation";
    return window;
}
