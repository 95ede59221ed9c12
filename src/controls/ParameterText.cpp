#include "controls/ParameterText.h"

#include <QLocale>
#include <QStringList>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/Exceptions.h"
#include "common/NumberText.h"

namespace {

// Reads "C"-format text ("." decimal point) that has already been checked, in
// the full precision of TNuR; result_out_of_range beyond what TNuR holds.
std::errc CTextToReal(const std::string& text, TNuR& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc() && end != last)
        return std::errc::invalid_argument;
    return error;
}

// The text in the "C" format ("." decimal point, "e" exponent), for the checks
// and the reader above; blanks at both ends dropped.
QString ToCNumberText(const QLocale& locale, const QString& text)
{
    QString c = text.trimmed();
    c.replace(locale.decimalPoint(), QStringLiteral("."));
    c.replace(locale.negativeSign(), QStringLiteral("-"));
    c.replace(locale.positiveSign(), QStringLiteral("+"));
    c.replace(locale.exponential(), QStringLiteral("e"), Qt::CaseInsensitive);
    return c;
}

// Sign, digits with at most one ".", at least one digit, optional exponent.
bool IsFixedFormatNumber(const QString& text)
{
    qsizetype i = 0;
    const auto at = [&](qsizetype k) { return k < text.size() ? text[k].unicode() : char16_t{0}; };
    if (at(i) == u'+' || at(i) == u'-')
        ++i;
    int digits = 0;
    while (at(i) >= u'0' && at(i) <= u'9') {
        ++i;
        ++digits;
    }
    if (at(i) == u'.') {
        ++i;
        while (at(i) >= u'0' && at(i) <= u'9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (at(i) == u'e' || at(i) == u'E') {
        ++i;
        if (at(i) == u'+' || at(i) == u'-')
            ++i;
        int exponentDigits = 0;
        while (at(i) >= u'0' && at(i) <= u'9') {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == text.size();
}

// Splits at commas the way a delimited-text list does without strict
// delimiting: blanks around items are dropped, a run of blanks also separates
// two values, an empty item stands between two adjacent commas and after a
// trailing one, and an item that begins with a double quote runs to the
// closing quote (a doubled quote inside stands for one).
QStringList SplitDelimited(const QString& text)
{
    QStringList items;
    qsizetype p = 0;
    const qsizetype n = text.size();
    const auto isBlank = [&](qsizetype k) { return k < n && text[k].unicode() >= 1 && text[k].unicode() <= u' '; };
    while (isBlank(p))
        ++p;
    while (p < n) {
        QString item;
        if (text[p] == u'"') {
            ++p;
            while (p < n) {
                if (text[p] == u'"') {
                    if (p + 1 < n && text[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p].unicode() > u' ' && text[p] != u',')
                ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        while (isBlank(p))
            ++p;
        if (p < n && text[p] == u',') {
            if (p + 1 == n)
                items << QString();
            do
                ++p;
            while (isBlank(p));
        }
    }
    return items;
}

}  // namespace

QString ParameterToText(TNuR value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15Lg", value);
    // The C form 2.66666666666667e-07 becomes 2.66666666666667E-7, with the
    // user's decimal separator.
    QString result = QString::fromLatin1(text);
    if (const qsizetype e = result.indexOf(u'e'); e >= 0) {
        QString exponent = result.mid(e + 1);
        const QChar sign = exponent[0];
        exponent = exponent.mid(1);
        while (exponent.size() > 1 && exponent[0] == u'0')
            exponent.remove(0, 1);
        result = result.left(e) + u'E' + (sign == u'-' ? QStringLiteral("-") : QString()) + exponent;
    }
    return result.replace(u'.', QLocale().decimalPoint());
}

TNuR TextToParameter(const QString& text)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double checked = locale.toDouble(text, &ok);
    // The locale check accepts the text; the value itself is read again in the
    // full precision of TNuR.
    const QString c = ToCNumberText(locale, text);
    TNuR value = 0;
    if (ok && IsFixedFormatNumber(c) && CTextToReal(c.toStdString(), value) == std::errc())
        return value;
    if (ok)
        return checked;  // forms the locale reads but our reader does not (inf, nan)
    throw EConvertError("'" + text.toStdString() + "' is not a valid floating point value");
}

QString ParameterTextError(const QString& name, const QString& text)
{
    try {
        TextToParameter(text);
        return {};
    } catch (const EConvertError&) {
    }
    QString forms = QStringLiteral("10, -2.5 or 1.5E-3, between -1.7E308 and 1.7E308");
    forms.replace(u'.', QLocale().decimalPoint());
    const QString accepted = QStringLiteral("%1 takes a number such as %2.").arg(name, forms);
    if (text.trimmed().isEmpty())
        return QStringLiteral("%1 is empty. %2").arg(name, accepted);
    // A well-formed number that the check refuses lies beyond what a double
    // holds (too large, or too close to zero).
    const QString c = ToCNumberText(QLocale(), text);
    TNuR value = 0;
    if (IsFixedFormatNumber(c)) {
        const std::errc error = CTextToReal(c.toStdString(), value);
        const TNuR size = std::fabs(value);
        if (error == std::errc::result_out_of_range || size > DBL_MAX || (size != 0 && size < DBL_MIN))
            return QStringLiteral("%1: %2 is out of range. %3").arg(name, text.trimmed(), accepted);
    }
    return QStringLiteral("%1: '%2' is not a number. %3").arg(name, text, accepted);
}

QString InitialPointToText(const TNuRArray& point)
{
    QString text = QString::fromStdString(VectorToText(point, 1));
    if (const qsizetype open = text.indexOf(QChar(0x2768)); open >= 0)
        text[open] = u'(';
    if (const qsizetype close = text.indexOf(QChar(0x2769)); close >= 0)
        text[close] = u')';
    return text;
}

namespace {

// Reads the initial point as TextToInitialPoint does; when it fails, `why`
// says what is wrong.
bool ReadInitialPoint(const QString& text, TNuRArray& point, QString& why)
{
    // Blanks and control characters at both ends, then one "(" and one ")".
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    QString trimmed = text.mid(first, last - first);
    if (const qsizetype open = trimmed.indexOf(u'('); open >= 0)
        trimmed.remove(open, 1);
    if (const qsizetype close = trimmed.indexOf(u')'); close >= 0)
        trimmed.remove(close, 1);

    const QStringList items = SplitDelimited(trimmed);
    if (items.size() != 3) {
        why = items.isEmpty() ? QStringLiteral("No coordinates were given.")
                              : QStringLiteral("%1 items were given, not three.").arg(items.size());
        return false;
    }
    TNuRArray values(3);
    for (int i = 0; i < 3; ++i) {
        const QString axis = QString(QChar(u'x' + i));
        if (!IsFixedFormatNumber(items[i])) {
            why = QStringLiteral("%1: '%2' is not a number.").arg(axis, items[i]);
            return false;
        }
        if (CTextToReal(items[i].toStdString(), values[i]) != std::errc()) {
            why = QStringLiteral("%1: %2 is out of range.").arg(axis, items[i]);
            return false;
        }
    }
    point = std::move(values);
    return true;
}

}  // namespace

bool TextToInitialPoint(const QString& text, TNuRArray& point)
{
    QString why;
    return ReadInitialPoint(text, point, why);
}

QString InitialPointTextError(const QString& text)
{
    TNuRArray point;
    QString why;
    if (ReadInitialPoint(text, point, why))
        return {};
    return QString::fromLatin1(kInvalidCoordinates) + u'\n' + why +
           QStringLiteral("\nThe initial point takes three numbers in the form (x, y, z), written with \".\" as "
                          "the decimal point, such as (1, -2.5, 1.5e2).");
}
