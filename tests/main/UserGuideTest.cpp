// The user guide: every command of the window is in it, in the menus' order,
// with the caption and the shortcuts the program gives it, so the guide cannot
// silently fall behind the program. Help → User guide (Shift+F1) and the About
// box's link open it in the browser through the real window, or say where it
// was looked for.

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "TempDir.h"

namespace {

// The addresses the program asks the desktop to open.
class TOpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& url) { Urls.append(url); }
};

// Catches the file addresses the program opens while it lives.
class TFileUrlCatcher {
public:
    TFileUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "Open"); }
    ~TFileUrlCatcher() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    const QList<QUrl>& Urls() const { return m_opened.Urls; }

private:
    TOpenedUrls m_opened;
};

// Points the program at a guide folder while it lives.
class TGuideFolder {
public:
    explicit TGuideFolder(const QString& folder) { qputenv("VORTIQ_GUIDE_DIR", folder.toLocal8Bit()); }
    ~TGuideFolder() { qunsetenv("VORTIQ_GUIDE_DIR"); }
};

const QString kBuiltGuide = QStringLiteral(VORTIQ_GUIDE_BUILD_DIR);

QString PlainText(QString html)
{
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .trimmed();
}

// A command's row in the guide: <tr id="aName"><td>caption</td><td>keys</td><td>what it does</td></tr>.
struct TGuideRow {
    QString Name;
    QString Caption;
    QStringList Keys;  // the <kbd> texts of the shortcut cell
};

std::vector<TGuideRow> GuideRows(const QString& page)
{
    static const QRegularExpression rowPattern(QStringLiteral(R"re(<tr id="(a\w+)">(.*?)</tr>)re"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellPattern(QStringLiteral("<td>(.*?)</td>"),
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression keyPattern(QStringLiteral("<kbd>(.*?)</kbd>"));
    std::vector<TGuideRow> rows;
    for (const QRegularExpressionMatch& row : rowPattern.globalMatch(page)) {
        QStringList cells;
        for (const QRegularExpressionMatch& cell : cellPattern.globalMatch(row.captured(2)))
            cells << cell.captured(1);
        TGuideRow guideRow{row.captured(1), cells.value(0).isNull() ? QString() : PlainText(cells.value(0)), {}};
        for (const QRegularExpressionMatch& key : keyPattern.globalMatch(cells.value(1)))
            guideRow.Keys << PlainText(key.captured(1));
        rows.push_back(guideRow);
    }
    return rows;
}

TEST(UserGuide, ListsEveryCommandInTheMenusOrderWithItsCaptionAndShortcuts)
{
    QFile file(QStringLiteral(VORTIQ_SOURCE_DIR "/data/guide/index.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<TGuideRow> rows = GuideRows(QString::fromUtf8(file.readAll()));

    TmainFrm window;
    // The menus' items in order, then the commands that only a key reaches.
    QStringList expected;
    for (const QAction* menu : window.menuBar()->actions())
        for (const QAction* item : menu->menu()->actions())
            if (!item->isSeparator())
                expected << item->objectName();
    for (const QAction* action : window.findChildren<QAction*>())
        if (action->objectName().startsWith(u'a') && !action->shortcuts().isEmpty() &&
            !expected.contains(action->objectName()))
            expected << action->objectName();
    QStringList listed;
    for (const TGuideRow& row : rows)
        listed << row.Name;
    EXPECT_EQ(listed.join(u' ').toStdString(), expected.join(u' ').toStdString());

    for (const TGuideRow& row : rows) {
        SCOPED_TRACE(row.Name.toStdString());
        const QAction* action = FindAction(window, row.Name.toLatin1().constData());
        if (!action) {
            ADD_FAILURE() << "the guide lists a command the program does not have";
            continue;
        }
        // A command in no menu has no caption a user sees.
        if (!action->property("category").toString().isEmpty()) {
            EXPECT_EQ(row.Caption.toStdString(), QString(action->text()).remove(u'&').toStdString());
        }
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        EXPECT_EQ(row.Keys.join(QStringLiteral(", ")).toStdString(), keys.join(QStringLiteral(", ")).toStdString());
    }
}

// The built guide holds every picture the page shows, and the page reaches
// nothing outside itself (it is read without a network).
TEST(UserGuide, PicturesAndLinksStayInsideTheBuiltGuide)
{
    QFile file(kBuiltGuide + QStringLiteral("/index.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    static const QRegularExpression reference(QStringLiteral(R"re((src|href)="([^"]*)")re"));
    static const QRegularExpression anchor(QStringLiteral(R"re(id="([^"]*)")re"));
    QStringList anchors;
    for (const QRegularExpressionMatch& match : anchor.globalMatch(page))
        anchors << match.captured(1);
    int pictures = 0;
    for (const QRegularExpressionMatch& match : reference.globalMatch(page)) {
        const QString target = match.captured(2);
        SCOPED_TRACE(target.toStdString());
        if (target.startsWith(u'#')) {
            EXPECT_TRUE(anchors.contains(target.mid(1)));
            continue;
        }
        EXPECT_FALSE(target.contains(u':') || target.startsWith(u'/') || target.contains(QStringLiteral("..")));
        EXPECT_TRUE(QFileInfo(kBuiltGuide + u'/' + target).size() > 0);
        pictures += target.endsWith(QStringLiteral(".png"));
    }
    EXPECT_GT(pictures, 0) << "the page shows no picture";
}

TEST(UserGuide, ShiftF1OpensTheGuideAndF1StaysTheLegend)
{
    ASSERT_TRUE(QFile::exists(kBuiltGuide + QStringLiteral("/index.html")));
    const TGuideFolder folder(kBuiltGuide);
    const TFileUrlCatcher opened;
    TmainFrm window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_TRUE(opened.Urls().isEmpty());
    EXPECT_TRUE(FindAction(window, "aLegend")->isChecked()) << "F1 shows the legend";
    QTest::keyClick(&window, Qt::Key_F1);

    QTest::keyClick(&window, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(opened.Urls(), QList<QUrl>{QUrl::fromLocalFile(kBuiltGuide + QStringLiteral("/index.html"))});
}

TEST(UserGuide, TheAboutBoxsLinkOpensTheGuide)
{
    const TGuideFolder folder(kBuiltGuide);
    const TFileUrlCatcher opened;
    TmainFrm window;
    bool stillOpen = false;
    TModalAnswers answers({[&](QWidget* box) {
        auto* content = box->findChild<QLabel*>(QStringLiteral("ContentLabel"));
        ASSERT_NE(content, nullptr);
        // From the keyboard: Tab selects the link, Enter follows it.
        content->setFocus();
        QTest::keyClick(content, Qt::Key_Tab);
        QTest::keyClick(content, Qt::Key_Return);
        stillOpen = box->isVisible();
        Dismiss()(box);
    }});
    Trigger(window, "aAbout");
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(opened.Urls(), QList<QUrl>{QUrl::fromLocalFile(kBuiltGuide + QStringLiteral("/index.html"))});
    EXPECT_TRUE(stillOpen) << "following the link leaves the box open";
}

TEST(UserGuide, AMissingGuideIsNamedWhereItWasLookedFor)
{
    TempDir empty;
    const QString folder = QString::fromStdString(empty.Path().string());
    const TGuideFolder guide(folder);
    const TFileUrlCatcher opened;
    TmainFrm window;
    QString title, text;
    TModalAnswers answers({Dismiss(&title, &text)});
    Trigger(window, "aUserGuide");
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(title, "Vortiq");
    EXPECT_TRUE(text.contains(folder + QStringLiteral("/index.html"))) << text.toStdString();
    EXPECT_TRUE(opened.Urls().isEmpty());
}

}  // namespace

#include "UserGuideTest.moc"
