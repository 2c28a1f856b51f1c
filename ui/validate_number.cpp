/*
 * Checks the text of the numeric entry fields against a decimal grammar in a single left-to-right
 * scan, building an ASCII copy with a point separator that std::from_chars can parse whatever the
 * locale. The number is accepted only if the whole text matches and that copy reads as a finite
 * double. ValidateNumber adds the operator's side: empty text passes, and anything else that fails
 * beeps and opens an info dialog.
 */
#include "ui/validate_number.h"

#include "platform/dialogs.h"
#include "platform/platform_services.h"

#include <cmath>
#include <charconv>
#include <string>

namespace velmar {

bool IsDecimalNumber(const QString& text, const QLocale& locale)
{
    // The locale's separator is a QString and may be longer than one character, so it is matched
    // below with mid() rather than as a single character.
    const QString separator = locale.decimalPoint();
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Only U+0020 blanks are skipped, and only in front; a trailing blank leaves i short of n and
    // fails the final check.
    while (i < n && text[i] == u' ')
        ++i;
    // The sign is consumed but not copied, since it cannot change whether the magnitude is finite.
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i >= n)
        return false;
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    // The leading "0" gives from_chars a digit to start on when the text begins at the separator:
    // ".5" becomes "0.5".
    std::string number = "0";
    while (isDigit(i))
        number += static_cast<char>(text[i++].unicode());
    qsizetype separatorLength = 0;
    // The locale's separator is tried before the point, and only one is consumed, so "1,5" in a
    // comma locale becomes "01.5".
    if (text.mid(i, separator.size()) == separator)
        separatorLength = separator.size();
    else if (i < n && text[i] == u'.')
        separatorLength = 1;
    if (separatorLength > 0) {
        number += '.';
        i += separatorLength;
        while (isDigit(i))
            number += static_cast<char>(text[i++].unicode());
    }
    // An exponent needs at least one digit after its optional sign: "2e" and "2e+" return false.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        number += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            number += static_cast<char>(text[i++].unicode());
        if (!isDigit(i))
            return false;
        while (isDigit(i))
            number += static_cast<char>(text[i++].unicode());
    }
    if (i != n)
        return false;
    // A value beyond the range of a double ('1e5000') is not a number we can use.
    if (number.back() == '.')
        number += '0';
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Overflow has no "e-": "1e5000" is refused, while "1e-5000" is accepted.
    if (error == std::errc::result_out_of_range)
        return number.find("e-") != std::string::npos;  // underflow reads as 0
    return error == std::errc() && std::isfinite(value);
}

QString EmptiedFieldHint(const QString& held) { return QStringLiteral("was ") + held; }

bool ValidateNumber(const QString& text)
{
    // Empty text passes so that a cleared field is accepted, and the check uses the default
    // QLocale.
    if (text.isEmpty() || IsDecimalNumber(text))
        return true;
    platform().beep();
    openDialog(DialogKind::Info, text + QStringLiteral(" not a valid number"));
    return false;
}

}  // namespace velmar
