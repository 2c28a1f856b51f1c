/*
 * Formats the records' CSV lines by hand into byte arrays. Numbers go through std::to_chars with
 * trailing zeros trimmed, and text is quoted only where needed. Timestamps are written as ISO 8601
 * by integer date arithmetic rather than through QDateTime. appendCsvRow puts these together for
 * one data line, using the UTC offset that a LocalUtcOffset keeps per quarter hour, and csvHeader
 * builds the matching first line. Every line ends in CR LF, and the caller owns and clears the
 * buffer that is appended to.
 */
#include "controller/records/csv_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace velmar {
namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kMsPerQuarterHour = 900000;

// Division rounding toward negative infinity, so an instant before the epoch lands on the day
// before it: floorDiv(-1, 86400000) is 0 - 1 = -1, where plain division would give 0.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void appendTwoDigits(QByteArray& line, int value)
{
    // The tens digit is taken modulo 10, so only the last two digits of value appear.
    line += char('0' + value / 10 % 10);
    line += char('0' + value % 10);
}

struct CivilDate {
    qint64 year;
    int month, day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
CivilDate civilFromDays(qint64 days)
{
    // Traced for day 0: the shifted count falls in era 4 at day 135080 of it, year 369 of the era,
    // day 306 of a year counted from March. Month index 10 becomes January, and being a January it
    // adds one to the year, giving 1970-01-01.
    days += 719468;
    const qint64 era = floorDiv(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

}  // namespace

void appendCsvNumber(QByteArray& line, double value, int decimals)
{
    // A NaN writes nothing, which leaves an empty field between its separators.
    if (std::isnan(value))
        return;
    // std::to_chars ignores the locale.
    char text[400];
    // Negative decimals select the general form; infinities take it too, since the fixed form has
    // no places to trim.
    if (decimals < 0 || !std::isfinite(value)) {
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                          kCsvSignificantDigits);
        line.append(text, result.ptr - text);
        return;
    }
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::size_t size = static_cast<std::size_t>(result.ptr - text);
    // With 3 decimals, 12.5 prints as "12.500" and trims to "12.5", and 12.0 prints "12.000",
    // trims to "12." and then to "12". Zero decimals print no point, so "120" is never trimmed.
    if (decimals > 0) {
        while (text[size - 1] == '0')
            --size;
        if (text[size - 1] == '.')
            --size;
    }
    // A small negative value rounded away is no negative zero.
    if (size == 2 && text[0] == '-' && text[1] == '0')
        line += '0';
    else
        line.append(text, static_cast<qsizetype>(size));
}

QString csvNumberText(double value, int decimals)
{
    QByteArray text;
    appendCsvNumber(text, value, decimals);
    return QString::fromLatin1(text);
}

void appendCsvText(QByteArray& line, const QString& text, char separator)
{
    const QByteArray bytes = text.toUtf8();
    // Quoting is judged on the UTF-8 bytes against the separator given, so a ';' dialect quotes a
    // field holding ';'. For example, a"b becomes "a""b".
    if (!bytes.contains(separator) && !bytes.contains('"') && !bytes.contains('\n') && !bytes.contains('\r')) {
        line += bytes;
        return;
    }
    line += '"';
    for (const char ch : bytes) {
        if (ch == '"')
            line += '"';
        line += ch;
    }
    line += '"';
}

CsvDialect localeCsvDialect(const QLocale& locale)
{
    // The list separator a spreadsheet of the locale splits on: ';' where the comma is taken
    // by the decimal point, ',' everywhere else (an English one reads a ';' line as one cell).
    const QString point = locale.decimalPoint();
    return {point == QStringLiteral(",") ? ';' : ',', point.toUtf8()};
}

void appendCsvNumber(QByteArray& line, double value, const CsvDialect& dialect)
{
    const qsizetype start = line.size();
    appendCsvNumber(line, value);
    // Only the first '.' at or after start is replaced, the one the number itself wrote, so 2.334
    // becomes "2,334" under a ',' dialect; general-form text such as "1e-05" has no point and
    // stays as it is.
    if (dialect.decimalPoint == ".")
        return;
    if (const qsizetype point = line.indexOf('.', start); point >= 0)
        line.replace(point, 1, dialect.decimalPoint);
}

void appendIsoTime(QByteArray& line, qint64 msecsSinceEpoch, int offsetSeconds)
{
    // By integer arithmetic: QDateTime's own conversions cost microseconds, and this runs for
    // every row on the window's thread.
    const qint64 local = msecsSinceEpoch + qint64(offsetSeconds) * 1000;
    // The day and the millisecond of the day are split from the local clock's milliseconds with
    // floor division, so msOfDay stays within 0 to 86399999 even before 1970.
    const qint64 days = floorDiv(local, kMsPerDay);
    const int msOfDay = static_cast<int>(local - days * kMsPerDay);
    const CivilDate date = civilFromDays(days);
    const int year = static_cast<int>(date.year);
    appendTwoDigits(line, year / 100);
    appendTwoDigits(line, year % 100);
    line += '-';
    appendTwoDigits(line, date.month);
    line += '-';
    appendTwoDigits(line, date.day);
    line += 'T';
    appendTwoDigits(line, msOfDay / 3600000);
    line += ':';
    appendTwoDigits(line, msOfDay / 60000 % 60);
    line += ':';
    appendTwoDigits(line, msOfDay / 1000 % 60);
    line += '.';
    // The milliseconds as three digits: 123 gives '1' from the hundreds, then "23".
    line += char('0' + msOfDay % 1000 / 100);
    appendTwoDigits(line, msOfDay % 100);
    // The offset is written as hours and minutes of its absolute value with its sign in front:
    // -16200 seconds gives 270 minutes, "-04:30".
    const int minutes = std::abs(offsetSeconds) / 60;
    line += offsetSeconds < 0 ? '-' : '+';
    appendTwoDigits(line, minutes / 60);
    line += ':';
    appendTwoDigits(line, minutes % 60);
}

QString isoTime(const QDateTime& time)
{
    QByteArray text;
    appendIsoTime(text, time.toMSecsSinceEpoch(), time.offsetFromUtc());
    return QString::fromLatin1(text);
}

int LocalUtcOffset::at(qint64 msecsSinceEpoch)
{
    // quarter_ starts at INT64_MIN, so the first call always asks the C library; later calls in
    // the same quarter hour return the kept offset.
    const qint64 quarter = floorDiv(msecsSinceEpoch, kMsPerQuarterHour);
    if (quarter != quarter_) {
        // The C library's local time, which QDateTime's local time is too.
        const std::time_t seconds = static_cast<std::time_t>(quarter * (kMsPerQuarterHour / 1000));
        std::tm parts{};
        // The offset is taken at the start of the quarter hour; when localtime_r fails, 0 is kept
        // for that quarter.
        offset_ = localtime_r(&seconds, &parts) ? static_cast<int>(parts.tm_gmtoff) : 0;
        quarter_ = quarter;
    }
    return offset_;
}

void appendCsvRow(QByteArray& line, qint64 msecsSinceEpoch, int offsetSeconds, std::span<const CsvColumn> columns,
                  std::initializer_list<double> values)
{
    appendIsoTime(line, msecsSinceEpoch, offsetSeconds);
    std::size_t column = 0;
    for (const double value : values) {
        line += ',';
        // Values beyond the given columns are written at any resolution. The separator here is
        // always ','.
        appendCsvNumber(line, value, column < columns.size() ? columns[column].decimals : kCsvAnyResolution);
        ++column;
    }
    line += "\r\n";
}

QByteArray csvHeader(std::initializer_list<const char*> names, char separator)
{
    QByteArray line;
    for (const char* name : names) {
        // The separator goes only between names, so there is none at the end, and an empty list
        // gives just CR LF.
        if (!line.isEmpty())
            line += separator;
        line += name;
    }
    line += "\r\n";
    return line;
}

QByteArray csvHeader(std::span<const CsvColumn> columns)
{
    QByteArray line;
    for (const CsvColumn& column : columns)
        line += column.name + QByteArray(",");
    // Each name was followed by a comma; the last one is chopped off before the line ending.
    line.chop(1);
    line += "\r\n";
    return line;
}

}  // namespace velmar
