// The pieces of the exploring panels that stand on their own: the parameter
// panel's rows, the separation plot's text and the parameter list of the
// system dialog.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

#include "common/Exceptions.h"
#include "controls/ParameterText.h"
#include "dialogs/ParameterPanel.h"
#include "dialogs/SeparationPlot.h"
#include "dialogs/SystemDialog.h"

namespace {

// A new range moves the handle to where the value lies in it, however the
// field is left, and the next slider step starts from the value shown.
TEST(ParameterPanel, NewRangeMovesTheHandleAndTheNextStepStartsThere)
{
    const std::vector<std::pair<const char*, std::function<void(TParameterPanel&)>>> leaving = {
        {"Enter", [](TParameterPanel& panel) { QTest::keyClick(&panel.MaxEdit(0), Qt::Key_Return); }},
        {"Tab", [](TParameterPanel& panel) { QTest::keyClick(&panel.MaxEdit(0), Qt::Key_Tab); }},
        {"click on the slider", [](TParameterPanel& panel) {
             QSlider& slider = panel.Slider(0);
             QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 2, slider.height() / 2));
         }},
    };
    for (const auto& [how, leave] : leaving) {
        SCOPED_TRACE(how);
        TParameterPanel panel;
        panel.SetValues({{"ρ", 28}, {"x0", 1, TPanelRowKind::Coordinate}});
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        ASSERT_EQ(panel.Slider(0).value(), 333);  // 28 in 0 … 84
        int changes = 0;
        QObject::connect(&panel, &TParameterPanel::ValuesChanged, [&] { ++changes; });

        QLineEdit& max = panel.MaxEdit(0);
        max.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return max.hasFocus(); }, 5000));
        max.selectAll();
        QTest::keyClicks(&max, QStringLiteral("100"));
        leave(panel);
        EXPECT_EQ(max.text(), QStringLiteral("100"));
        if (std::string(how) != "click on the slider") {
            EXPECT_EQ(panel.Slider(0).value(), 280);
            EXPECT_EQ(panel.Values()[0].Value, 28);
            EXPECT_EQ(changes, 0);  // the value stays: nothing to recompute
            QTest::keyClick(&panel.Slider(0), Qt::Key_Right);
            EXPECT_EQ(panel.Slider(0).value(), 281);
        }
        // The slider maps 0 … 100 now: its position is the value, no jump.
        const int at = panel.Slider(0).value();
        EXPECT_NEAR(static_cast<double>(panel.Values()[0].Value), at / 10.0, 1e-9);
    }
}

// The two exponents each say where they come from, and the text is wrapped,
// never cut, however narrow the plot.
TEST(SeparationPlot, SummaryNamesBothExponentsAndWrapsWhole)
{
    TSeparationSeries series;
    for (int i = 0; i <= 400; ++i) {
        const double t = i * 0.1;
        series.Time.push_back(t);
        series.Log10Distance.push_back(t < 19.5 ? -7 + 0.4 * t : 0.8 + (i % 2 ? 0.3 : -0.3));
    }
    TSeparationPlot plot;
    plot.SetSeries({series});
    plot.SetLyapunovExponent(0.914);
    const QStringList lines = plot.Summary().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("fitted"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("λ ≈ 0.921"))) << lines[0].toStdString();  // 0.4 · ln 10
    EXPECT_TRUE(lines[1].contains(QStringLiteral("estimated"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("0.914"))) << lines[1].toStdString();

    plot.ShowNothing(QStringLiteral("Nothing here."));
    EXPECT_EQ(plot.Summary(), QStringLiteral("Nothing here."));
    EXPECT_TRUE(plot.Series().empty());

    const QString hint = TSeparationPlot().Summary();
    const auto measure = [](const QString& text) { return 7 * static_cast<int>(text.size()); };
    for (const int width : {60, 200, 308, 2000}) {
        SCOPED_TRACE(width);
        const QStringList wrapped = WrapWords(hint, width, measure);
        for (const QString& line : wrapped)
            EXPECT_TRUE(measure(line) <= width || !line.contains(u' ')) << line.toStdString();
        EXPECT_EQ(wrapped.join(u' '), QString(hint).replace(u'\n', u' '));
    }
}

TEST(SystemParameters, TextRoundTripsAndErrorsNameTheItem)
{
    const auto values = TextToParameters(QStringLiteral(" σ = 10; ρ=28 ; β = 8/3;"));
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], (std::pair<std::string, TNuR>{"σ", 10}));
    EXPECT_EQ(values[1].second, 28);
    EXPECT_EQ(values[2].second, 8.0L / 3.0L);
    EXPECT_EQ(TextToParameters(ParametersToText({{"a", 0.25L}, {"b", -3}})),
              (std::vector<std::pair<std::string, TNuR>>{{"a", 0.25L}, {"b", -3}}));
    for (const auto& [text, named] : std::vector<std::pair<const char*, const char*>>{
             {"a = 1; b = abc", "b"}, {"a = 1; c", "'c'"}, {"= 4", "'= 4'"}, {"k = 1/x", "k"}}) {
        try {
            TextToParameters(QString::fromUtf8(text));
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

}  // namespace
