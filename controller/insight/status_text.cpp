/*
 * Builds the operator-facing text from plain values. statusLineText switches on the state's
 * activity: Polishing and VoltCurrentTest go through their own helpers, and the other activities
 * get fixed or short formatted text. Any activity other than those two then has what is switched
 * on appended, and every activity has the simulated flag appended. The ending functions build the
 * phrase the Ended line shows after its duration, and the notification functions pair a summary
 * with the finished status line and an optional record name. Parts are joined with a middle dot,
 * and unknown durations show as an em dash.
 */
#include "controller/insight/status_text.h"

#include "platform/number_format.h"

#include <QStringList>

#include <cmath>

namespace velmar {

namespace {

const QString Separator = QStringLiteral(" \u00b7 ");  // " · "
const QString Unknown = QStringLiteral("\u2014");      // "—"

// The limit is added only when one is set, and a missing estimate shows as the dash, e.g.
// "Polishing: cycle 3 of 10 · elapsed 1:05 · finish in about 4:00 (number of cycles)". "supply
// output is off" is appended last.
QString polishingText(const StatusLineState& s)
{
    QString cycle = QStringLiteral("Polishing: cycle %1").arg(s.cycle);
    if (s.cycleLimit)
        cycle += QStringLiteral(" of %1").arg(*s.cycleLimit);
    QStringList parts{cycle, QStringLiteral("elapsed ") + minutesSeconds(s.elapsedSeconds)};
    if (s.finishInSeconds)
        parts << QStringLiteral("finish in about %1 (%2)")
                     .arg(minutesSeconds(*s.finishInSeconds), criterionText(s.criterion));
    else
        parts << QStringLiteral("finish in about ") + Unknown;
    if (s.outputOff)
        parts << QStringLiteral("supply output is off");
    return parts.join(Separator);
}

QString voltCurrentText(const StatusLineState& s)
{
    // The volts are ints here, so the step and range print as whole numbers, e.g. "V-I test: 12 V
    // (2 to 20)".
    return QStringList{QStringLiteral("V-I test: %1 V (%2 to %3)").arg(s.volts).arg(s.minVolts).arg(s.maxVolts),
                       QStringLiteral("elapsed ") + minutesSeconds(s.elapsedSeconds),
                       QStringLiteral("about %1 left")
                           .arg(s.testSecondsLeft ? minutesSeconds(*s.testSecondsLeft) : Unknown)}
        .join(Separator);
}

QString pointsText(int points)
{
    // Keeps the singular for exactly one, so 0 gives "0 points".
    return points == 1 ? QStringLiteral("1 point") : QStringLiteral("%1 points").arg(points);
}

QString volts(double v) { return FormatGeneral(v); }

}  // namespace

QString minutesSeconds(double seconds)
{
    // Negative, NaN and infinite inputs all show as "0:00". Rounding happens before the split, so
    // 59.6 s becomes 60 and reads "1:00" rather than "0:60", and 3725 s reads "62:05".
    const long long whole = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString criterionText(FinishCriterion criterion)
{
    switch (criterion) {
    case FinishCriterion::NumberCycles:
        return QStringLiteral("number of cycles");
    case FinishCriterion::MinimumCurrent:
        return QStringLiteral("minimum current");
    case FinishCriterion::TotalCharge:
        return QStringLiteral("total charge");
    }
    // Reached only for a value outside the three enumerators, which then reads as an empty string.
    return {};
}

QString plateauText(const VoltPlateau& plateau)
{
    // The edges are estimates between the steps: a tenth of a volt is all they can say.
    const auto edge = [](double v) { return volts(std::round(v * 10.0) / 10.0); };
    // Only the edges are rounded to a tenth, so 9.04 prints as 9, while the suggested voltage is
    // printed as given.
    return QStringLiteral("plateau %1\u2013%2 V, use %3 V")
        .arg(edge(plateau.fromVolts), edge(plateau.toVolts), volts(plateau.suggestedVolts));
}

QString endReasonText(RecordEnd end)
{
    switch (end) {
    case RecordEnd::NumberOfCycles:
        return criterionText(FinishCriterion::NumberCycles) + QStringLiteral(" reached");
    case RecordEnd::MinimumCurrent:
        return criterionText(FinishCriterion::MinimumCurrent) + QStringLiteral(" reached");
    case RecordEnd::TotalCharge:
        return criterionText(FinishCriterion::TotalCharge) + QStringLiteral(" reached");
    // Stopped falls through to the final return, which it shares with any value not listed.
    case RecordEnd::Stopped:
        break;
    case RecordEnd::Completed:
        return QStringLiteral("completed");
    case RecordEnd::WindowClosed:
        return QStringLiteral("stopped as the window closed");
    case RecordEnd::LinkLost:
        return QStringLiteral("stopped: USB link lost");
    case RecordEnd::ReplyTimeout:
        return QStringLiteral("stopped: no reply from the instrument");
    case RecordEnd::StreamStalled:
        return QStringLiteral("stopped: no current readings for 2 s");
    case RecordEnd::Signal:
        return QStringLiteral("stopped: the program was asked to end");
    case RecordEnd::ProgramEnded:
        return QStringLiteral("stopped: the program is ending");
    }
    return QStringLiteral("stopped by the operator");
}

QString polishEndingText(bool cycles, bool minimumCurrent, bool totalCharge, RecordEnd end)
{
    QStringList met;
    if (cycles)
        met << criterionText(FinishCriterion::NumberCycles);
    if (minimumCurrent)
        met << criterionText(FinishCriterion::MinimumCurrent);
    if (totalCharge)
        met << criterionText(FinishCriterion::TotalCharge);
    // A criterion met says more than the operator's stop that may have crossed it; a fault
    // that ended the run first says more than both.
    const bool byCriterion = end == RecordEnd::NumberOfCycles || end == RecordEnd::MinimumCurrent
                             || end == RecordEnd::TotalCharge || end == RecordEnd::Stopped;
    // With no criterion flagged, or with a fault as the end, the reason text wins. LinkLost with
    // cycles met gives "stopped: USB link lost", and TotalCharge with nothing flagged still gives
    // "total charge reached".
    if (met.isEmpty() || !byCriterion)
        return endReasonText(end);
    // Several met criteria read together in test order, e.g. "number of cycles and total charge
    // reached".
    return met.join(QStringLiteral(" and ")) + QStringLiteral(" reached");
}

QString voltCurrentEndingText(RecordEnd end, const std::optional<VoltPlateau>& plateau)
{
    const QString found = plateau ? plateauText(*plateau) : QStringLiteral("no plateau found");
    // Only a completed sweep shows the plateau alone. Any other end prefixes its reason, e.g.
    // "stopped by the operator, no plateau found".
    return end == RecordEnd::Completed ? found : endReasonText(end) + QStringLiteral(", ") + found;
}

QString recordingEndingText(int points) { return pointsText(points) + QStringLiteral(" recorded"); }

namespace {

QString notificationBody(const QString& statusLine, const QString& recordName)
{
    // An empty record name leaves the body as just the status line, with no "Record:" line.
    return recordName.isEmpty() ? statusLine : statusLine + QStringLiteral("\nRecord: ") + recordName;
}

}  // namespace

EndNotificationText polishEndNotificationText(const QString& statusLine, const QString& recordName)
{
    return {QStringLiteral("Polish run finished"), notificationBody(statusLine, recordName)};
}

EndNotificationText voltCurrentEndNotificationText(const QString& statusLine,
                                                   const std::optional<VoltPlateau>& plateau,
                                                   const QString& recordName)
{
    // The one number the operator ran the test for, where a glance at the notification shows it.
    const QString summary = plateau ? QStringLiteral("V-I test: suggested voltage %1 V").arg(volts(plateau->suggestedVolts))
                                    : QStringLiteral("V-I test: no plateau found");
    // The body is built the same way as for a polish run, so both notifications show the final
    // status line and record name alike.
    return {summary, notificationBody(statusLine, recordName)};
}

QString statusLineText(const StatusLineState& s)
{
    using Activity = StatusLineState::Activity;
    QString text;
    switch (s.activity) {
    case Activity::Homing:
        text = QStringLiteral("Homing...");
        break;
    case Activity::Ready:
        text = QStringLiteral("Ready");
        break;
    case Activity::NoInstrument:
        text = QStringLiteral("No instrument (restart after connecting it)");
        break;
    case Activity::Polishing:
        text = polishingText(s);
        break;
    case Activity::VoltCurrentTest:
        text = voltCurrentText(s);
        break;
    case Activity::Recording:
        // Uses pointsText, so a single reading reads "1 point".
        text = QStringLiteral("Recording: %1, %2").arg(minutesSeconds(s.elapsedSeconds), pointsText(s.points));
        break;
    case Activity::Ended:
        // The ending is inserted as stored, so it must be set before the Ended activity is shown,
        // or the line ends with an empty reason.
        text = QStringLiteral("Finished after %1: %2").arg(minutesSeconds(s.elapsedSeconds), s.ending);
        break;
    }
    // A run or test says what it has switched on in its own words; anywhere else the line
    // would read "Ready" with current flowing.
    if (s.activity != Activity::Polishing && s.activity != Activity::VoltCurrentTest) {
        if (s.outputOn)
            text += Separator + QStringLiteral("supply output on");
        if (s.relayOn)
            text += Separator + QStringLiteral("relay on");
    }
    // Appended for every activity, after the switched-on parts, so it always ends the line.
    if (s.simulated)
        text += Separator + QStringLiteral("Simulated instrument");
    return text;
}

}  // namespace velmar
