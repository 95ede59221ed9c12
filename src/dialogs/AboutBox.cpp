/*
 * Builds the About dialog from labels in nested layouts. The icon sits on the left, the
 * application's display name is shown in a larger font above a rich-text block, and a Close button
 * sits below. The rich text combines the executable's file version, the escaped notice line and a
 * link to the user guide file. Activating the link calls OpenUserGuide rather than letting the
 * label open it. ShowAboutBox creates the dialog for the running executable and runs it modally,
 * and the dialog is destroyed when exec returns.
 */
#include "dialogs/AboutBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "common/FileVersion.h"
#include "dialogs/AppSettings.h"
#include "dialogs/UserGuide.h"

namespace {

QString ContentText(const QString& executablePath)
{
    const QString version = QString::fromStdString(FileVersionText(executablePath.toStdString()));
    // The label is rich text, so the notice is HTML-escaped. The guide URL is fully encoded and
    // then escaped, so a quote or ampersand in the path cannot end the href attribute early.
    return QStringLiteral("File version:") + u' ' + version + QStringLiteral("<br><br>") +
           QString::fromUtf8(AppSettings::kNoticeLine).toHtmlEscaped() + QStringLiteral("<br><br>") +
           QStringLiteral("<a href=\"%1\">User guide</a>")
               .arg(QUrl::fromLocalFile(UserGuideFile()).toString(QUrl::FullyEncoded).toHtmlEscaped());
}

// The application's own icon; the information icon when it has none.
QPixmap MainIcon(const QWidget& box)
{
    const int extent = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = box.style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, &box);
    // Sized to the style's message-box icon metric so the icon matches a standard message box.
    return icon.pixmap(extent, extent);
}

}  // namespace

std::unique_ptr<QDialog> CreateAboutBox(QWidget* owner, const QString& executablePath)
{
    auto box = std::make_unique<QDialog>(owner);
    box->setWindowTitle(QStringLiteral("About") + u' ' + QStringLiteral("Vortiq"));

    auto* icon = new QLabel(box.get());
    icon->setPixmap(MainIcon(*box));
    icon->setAlignment(Qt::AlignTop);

    auto* instruction = new QLabel(QApplication::applicationDisplayName(), box.get());
    instruction->setObjectName(QStringLiteral("MainInstruction"));
    instruction->setTextFormat(Qt::PlainText);
    QFont larger = instruction->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.4);
    instruction->setFont(larger);

    auto* content = new QLabel(ContentText(executablePath), box.get());
    content->setObjectName(QStringLiteral("ContentLabel"));
    content->setTextFormat(Qt::RichText);
    content->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The link shows the guide in the user's browser, or says where it was looked for.
    content->setOpenExternalLinks(false);
    // The raw pointer is captured because the unique_ptr is moved out on return. Using the dialog
    // as the connection's context means the connection ends when the dialog is destroyed.
    QDialog* shown = box.get();
    QObject::connect(content, &QLabel::linkActivated, shown, [shown] { OpenUserGuide(shown); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, box.get());
    QObject::connect(buttons, &QDialogButtonBox::rejected, box.get(), &QDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->addWidget(instruction);
    texts->addSpacing(8);
    texts->addWidget(content);
    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(box.get());
    layout->addLayout(body);
    layout->addSpacing(12);
    layout->addWidget(buttons);
    // The dialog takes its size from its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return box;
}

void ShowAboutBox(QWidget* owner)
{
    const std::unique_ptr<QDialog> box = CreateAboutBox(owner, QCoreApplication::applicationFilePath());
    box->exec();
}
