#include "view3d/AxisText.h"

#include <QLocale>
#include <QString>

std::string AxisLabelText(TNuR value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(static_cast<double>(value), 'g', 15);
    // Some locales write U+2212 for the minus sign, which Latin-1 lacks.
    text.replace(QChar(0x2212), QLatin1Char('-'));
    const QByteArray bytes = text.toLatin1();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

std::string ToSingleByteText(const std::string& utf8)
{
    const QByteArray bytes = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toLatin1();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}
