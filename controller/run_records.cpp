#include "controller/run_records.h"

#include "controller/chart_data_export.h"
#include "controller/controller.h"
#include "controller/polish_run.h"
#include "controller/records/csv_format.h"
#include "platform/dialogs.h"
#include "platform/file_save.h"
#include "platform/platform_services.h"
#include "widgets/dials/tiknob.h"
#include "widgets/dials/tiswitchslider.h"
#include "widgets/plot/tiplot.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>

namespace velmar {
namespace {

QString whatWasRecorded(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Polish:
        return QStringLiteral("polish run");
    case RecordKind::ViTest:
        return QStringLiteral("volt vs current test");
    case RecordKind::Manual:
        break;
    }
    return QStringLiteral("manual chart recording");
}

QString millimetres(std::int32_t steps) { return QString::number(double(steps * Motion::MmPerStep), 'f', 4); }

RecordEnd criterionEnd(FinishCriterion criterion)
{
    switch (criterion) {
    case FinishCriterion::NumberCycles:
        return RecordEnd::NumberOfCycles;
    case FinishCriterion::MinimumCurrent:
        return RecordEnd::MinimumCurrent;
    case FinishCriterion::TotalCharge:
        break;
    }
    return RecordEnd::TotalCharge;
}

QString speedName(int position)
{
    return position == 2 ? QStringLiteral("Normal") : position == 1 ? QStringLiteral("Medium") : QStringLiteral("Low");
}

}  // namespace

RunRecords::~RunRecords()
{
    // A polish run or test cannot be on the stack any more; a manual recording can be open.
    while (recording(RecordKind::Manual))
        finish(RecordKind::Manual, recordEndName(reasonNow(*newest(RecordKind::Manual))),
               Tell::LogOnly);
}

void RunRecords::begin(RecordKind kind)
{
    const MainWindowControls& ui = c_.ui;
    Open open;
    open.start = platform().now();
    open.record = std::make_unique<RunRecord>(kind, recordsFolder(), open.start, ui.Edit5->text(), settings(kind));
    open.startTick = platform().tickCount();
    open.chargeAtStart = c_.state.ChargeCoulombs;
    open_[index(kind)].push_back(std::move(open));
}

QList<RecordSetting> RunRecords::settings(RecordKind kind) const
{
    const ControllerState& s = c_.state;
    const MainWindowControls& ui = c_.ui;
    QList<RecordSetting> out = {
        {QStringLiteral("HomeSteps"), QString::number(s.HomeSteps)},
        {QStringLiteral("HomeMm"), millimetres(s.HomeSteps)},
        {QStringLiteral("PolishSteps"), QString::number(s.PolishSteps)},
        {QStringLiteral("PolishMm"), millimetres(s.PolishSteps)},
        {QStringLiteral("ElectrolyteSteps"), QString::number(s.ElectrolyteSteps)},
        {QStringLiteral("ElectrolyteMm"), millimetres(s.ElectrolyteSteps)},
    };
    if (kind == RecordKind::ViTest) {
        out.append({QStringLiteral("MinVolts"), ui.Edit6->text()});
        out.append({QStringLiteral("MaxVolts"), ui.Edit7->text()});
    } else {
        // The supply's own resolution: a sixteenth of a volt.
        out.append({QStringLiteral("SetPointVolts"), csvNumberText(ui.iKnob1->position(), 4)});
    }
    out.append({QStringLiteral("Mode"), c_.power.modeText()});
    if (kind == RecordKind::Polish) {
        // The fields as typed: an empty one is no limit, which a number could not say.
        out.append({QStringLiteral("Speed"), speedName(ui.iSwitchSlider1->position())});
        out.append({QStringLiteral("CyclesPerElectrolyte"), ui.Edit4->text()});
        out.append({QStringLiteral("NumberCycles"), ui.Edit1->text()});
        out.append({QStringLiteral("MinimumCurrent"), ui.Edit2->text()});
        out.append({QStringLiteral("TotalCharge"), ui.Edit3->text()});
    }
    if (kind == RecordKind::Polish) {
        // A run never switches the supply output itself: it polishes with whatever the Power
        // button left.
        out.append({QStringLiteral("SupplyOutputAtStart"),
                    c_.failSafe.outputMayBeOn() ? QStringLiteral("on") : QStringLiteral("off")});
    }
    out.append({QStringLiteral("CurrentCal"), csvNumberText(s.CurrentCal)});
    out.append({QStringLiteral("ZeroOffset"), QString::number(s.ZeroOffset)});
    return out;
}

RunRecords::Open* RunRecords::newest(RecordKind kind)
{
    std::vector<Open>& records = open_[index(kind)];
    return records.empty() ? nullptr : &records.back();
}

const RunRecords::Open* RunRecords::newest(RecordKind kind) const
{
    const std::vector<Open>& records = open_[index(kind)];
    return records.empty() ? nullptr : &records.back();
}

QString RunRecords::folder(RecordKind kind) const
{
    const std::vector<Open>& records = open_[index(kind)];
    return records.empty() ? QString() : records.back().record->folder();
}

qint64 RunRecords::rowTime(const Open& open) const
{
    return open.noted ? open.endMSecs : platform().nowMSecsSinceEpoch();
}

double RunRecords::elapsedSeconds(const Open& open) const
{
    const std::uint32_t until = open.noted ? open.endTick : platform().tickCount();
    return static_cast<double>(std::uint32_t(until - open.startTick)) / 1000.0;
}

void RunRecords::countOutput(Open& open) const
{
    ++open.rowsTaken;
    if (c_.failSafe.outputMayBeOn())
        ++open.rowsWithOutputOn;
}

void RunRecords::polishRow(double cycle, double current)
{
    if (Open* open = newest(RecordKind::Polish)) {
        if (open->criterionRowWritten)
            return;
        open->criterionRowWritten = !open->criteriaMet.empty();
        // Counted from this run's start: the chart's cycle and total go on from the last run
        // unless it was cleared. A half cycle that measured nothing adds nothing.
        ++open->evaluations;
        if (!qIsNaN(current))
            open->total += current;
        countOutput(*open);
        open->xLow = std::min(open->xLow, cycle);
        open->xHigh = std::max(open->xHigh, cycle);
        open->record->addPolishRow(rowTime(*open), elapsedSeconds(*open), 0.5 * double(open->evaluations), current,
                                   open->total, c_.state.ChargeCoulombs - open->chargeAtStart);
    }
}

void RunRecords::charted(RecordKind kind, double x, double y0, double y1)
{
    if (Open* open = newest(kind)) {
        open->points[0].emplace_back(x, y0);
        if (kind == RecordKind::Polish)
            open->points[1].emplace_back(x, y1);
    }
}

void RunRecords::polishHalfCycleMade()
{
    if (Open* open = newest(RecordKind::Polish))
        ++open->halfCyclesMade;
}

void RunRecords::viTestRow(int volts, double current, int zeroOffset)
{
    if (Open* open = newest(RecordKind::ViTest)) {
        open->xLow = std::min(open->xLow, double(volts));
        open->xHigh = std::max(open->xHigh, double(volts));
        countOutput(*open);
        open->record->addViTestRow(rowTime(*open), volts, current, zeroOffset);
    }
}

void RunRecords::manualRow(double elapsedSeconds, double current)
{
    if (Open* open = newest(RecordKind::Manual)) {
        open->xLow = std::min(open->xLow, elapsedSeconds);
        open->xHigh = std::max(open->xHigh, elapsedSeconds);
        open->record->addManualRow(rowTime(*open), elapsedSeconds, current);
    }
}

void RunRecords::note(Open& open, RecordEnd reason, bool byFailSafe)
{
    // Every criterion met counts for the result; the first reason ends the record.
    if (reason == RecordEnd::NumberOfCycles || reason == RecordEnd::MinimumCurrent || reason == RecordEnd::TotalCharge)
        open.criteriaMet.push_back(reason);
    if (open.noted)
        return;
    open.noted = reason;
    open.notedByFailSafe = byFailSafe;
    open.endTick = platform().tickCount();
    open.endMSecs = platform().nowMSecsSinceEpoch();
}

void RunRecords::noteEnd(RecordKind kind, RecordEnd reason)
{
    if (Open* open = newest(kind))
        note(*open, reason, false);
}

void RunRecords::noteSupervisionEnded(RecordEnd reason)
{
    // A manual recording is not supervision: it goes on until the link or the program ends.
    for (const RecordKind kind : {RecordKind::Polish, RecordKind::ViTest}) {
        if (Open* open = newest(kind))
            note(*open, reason, true);
    }
}

std::optional<std::uint32_t> RunRecords::endTick(RecordKind kind) const
{
    const Open* open = newest(kind);
    if (!open || !open->noted)
        return std::nullopt;
    return open->endTick;
}

RecordEnd RunRecords::reasonNow(const Open& open) const
{
    // What made the fail-safe step in is the first cause; a lost link or the program's end
    // that follows while the loop winds down is only its consequence.
    if (open.noted && open.notedByFailSafe)
        return *open.noted;
    // A lost link or the program's end is why the loop stopped, whatever it was doing.
    if (c_.state.LinkFailed)
        return RecordEnd::LinkLost;
    if (platform().terminating())
        return RecordEnd::ProgramEnded;
    return open.noted.value_or(RecordEnd::Stopped);
}

RecordEnd RunRecords::endReason(RecordKind kind) const
{
    const Open* open = newest(kind);
    return open ? reasonNow(*open) : RecordEnd::Stopped;
}

void RunRecords::end(RecordKind kind)
{
    if (const Open* open = newest(kind))
        finish(kind, recordEndName(reasonNow(*open)), Tell::Now);
}

void RunRecords::endByError(RecordKind kind, const QString& message)
{
    if (newest(kind))
        finish(kind, QStringLiteral("error: ") + message, Tell::AfterTheError);
}

QList<RecordSetting> RunRecords::results(RecordKind kind, const Open& open) const
{
    QList<RecordSetting> out;
    if (kind != RecordKind::Manual && open.rowsTaken > 0) {
        // Whether current could flow at all while the rows were taken.
        const QString output = open.rowsWithOutputOn == open.rowsTaken ? QStringLiteral("on")
                               : open.rowsWithOutputOn == 0            ? QStringLiteral("off")
                                                                       : QStringLiteral("partly");
        out.append({QStringLiteral("SupplyOutput"), output});
    }
    if (kind == RecordKind::ViTest && open.xLow <= open.xHigh) {
        // The sweep stops below MaxVolts: what it measured, said where nobody has to know that.
        out.append({QStringLiteral("SweptFromVolts"), csvNumberText(open.xLow)});
        out.append({QStringLiteral("SweptToVolts"), csvNumberText(open.xHigh)});
    }
    if (kind == RecordKind::Polish) {
        out.append({QStringLiteral("Cycles"), csvNumberText(0.5 * double(open.halfCyclesMade), 1)});
        // Until now: the relay went off at the run's end, not at its last row.
        out.append({QStringLiteral("Charge"), csvNumberText(c_.state.ChargeCoulombs - open.chargeAtStart, 6)});
    }
    if (kind == RecordKind::ViTest) {
        // Absent when the sweep showed none: a reader finds no number to mistake for one.
        if (const std::optional<VoltPlateau> plateau = c_.progress.plateau()) {
            out.append({QStringLiteral("plateau_from"), csvNumberText(plateau->fromVolts, 2)});
            out.append({QStringLiteral("plateau_to"), csvNumberText(plateau->toVolts, 2)});
            out.append({QStringLiteral("suggested_volts"), csvNumberText(plateau->suggestedVolts, 2)});
        }
    } else if (kind == RecordKind::Polish) {
        if (const std::optional<FinishEstimate> estimate = c_.progress.finishEstimate()) {
            out.append({QStringLiteral("estimated_finish_s"), csvNumberText(estimate->atSeconds, 0)});
            out.append({QStringLiteral("estimated_criterion"),
                        recordEndName(criterionEnd(estimate->criterion))});
        }
        QStringList met;
        for (const RecordEnd criterion : open.criteriaMet) {
            const QString name = recordEndName(criterion);
            if (!met.contains(name))
                met << name;
        }
        if (!met.isEmpty())
            out.append({QStringLiteral("criteria_met"), met.join(QLatin1Char(' '))});
    }
    return out;
}

RecordPictures RunRecords::wholeRunPictures(RecordKind kind, const Open& open) const
{
    // The chart shows the last part of a long run, and whatever the runs and tests before it
    // left there (a run does not clear it); the record shows all of its own run and nothing
    // else. For the pictures only, the chart's first two channels hold just the run's points
    // and the X axis is widened to all of them; everything is set back before anything
    // repaints, without touching the axes' tracking.
    TiPlot& plot = *c_.ui.iPlot1;
    struct Kept {
        TiPlotChannel* channel;
        bool xTracking, yTracking;
        std::vector<QPointF> points;
    };
    std::vector<Kept> kept;
    for (int i = 0; i < 2 && i < plot.ChannelCount(); ++i) {
        TiPlotChannel* channel = plot.ChannelAt(i);
        Kept k{channel, channel->xAxisTrackingEnabled(), channel->yAxisTrackingEnabled(), {}};
        // Nothing of this program flags a point: the coordinates are all there is to keep.
        k.points.reserve(std::size_t(channel->Count()));
        for (int p = 0; p < channel->Count(); ++p)
            k.points.emplace_back(channel->DataX(p), channel->DataY(p));
        channel->setXAxisTrackingEnabled(false);
        channel->setYAxisTrackingEnabled(false);
        channel->Clear();
        for (const QPointF& point : open.points[i])
            channel->AddPoint(point.x(), point.y());
        kept.push_back(std::move(k));
    }
    // A test or a recording leaves the date of the last run in the corner: its own start there.
    TiPlotLabel* stamp = kind != RecordKind::Polish && plot.LabelCount() > 3 ? plot.LabelAt(3) : nullptr;
    const QString stampCaption = stamp ? stamp->caption() : QString();
    if (stamp)
        stamp->setCaption(DateTimeText(open.start));

    TiPlotAxis* axis = plot.XAxisCount() > 0 ? plot.XAxisAt(0) : nullptr;
    const double min = axis ? axis->min() : 0.0;
    const double span = axis ? axis->span() : 0.0;
    const bool widen = axis && open.xLow <= open.xHigh && (open.xLow < min || open.xHigh > min + span);
    if (widen) {
        const double low = std::min(open.xLow, min);
        axis->SetMinSpan(low, std::max(open.xHigh, min + span) - low);
    }
    RecordPictures pictures{plot.pictureBytes(PictureFormat::Png), plot.pictureBytes(PictureFormat::Svg)};
    if (widen)
        axis->SetMinSpan(min, span);
    if (stamp)
        stamp->setCaption(stampCaption);
    for (Kept& k : kept) {
        k.channel->Clear();
        for (const QPointF& point : k.points)
            k.channel->AddPoint(point.x(), point.y());
        k.channel->setXAxisTrackingEnabled(k.xTracking);
        k.channel->setYAxisTrackingEnabled(k.yTracking);
    }
    return pictures;
}

void RunRecords::finish(RecordKind kind, const QString& reason, Tell tell)
{
    std::vector<Open>& records = open_[index(kind)];
    const Open open = std::move(records.back());
    records.pop_back();
    const std::unique_ptr<RunRecord>& record = open.record;

    const QDateTime end = open.noted ? QDateTime::fromMSecsSinceEpoch(open.endMSecs) : platform().now();
    record->finish(end, reason, wholeRunPictures(kind, open), results(kind, open));
    const QString failure = record->failure();
    if (failure.isEmpty())
        return;

    qWarning().noquote() << "velmar: the record in" << record->folder() << "is not complete:" << failure;
    if (tell == Tell::LogOnly)
        return;
    const QString text = QStringLiteral("The record of this %1 could not be written in full; the %1 itself went on "
                                        "as usual.\r\rFolder: %2\rReason: %3")
                             .arg(whatWasRecorded(kind), record->folder(), failure);
    if (tell == Tell::Now) {
        openDialog(DialogKind::Info, text);
        return;
    }
    // The error goes on to the application's error dialog, which the operator should see
    // first: what stopped the run matters more than its record.
    QTimer::singleShot(0, c_.ui.iPlot1, [text] { openDialog(DialogKind::Info, text); });
}

void RunRecords::exportChartData()
{
    const QString folder = lastExportFolder_.isEmpty()
                               ? platform().userFolder(PlatformServices::UserFolder::Documents)
                               : lastExportFolder_;
    // The first as the records are written; the second for a spreadsheet that reads numbers
    // only in the locale's form (a German one takes 2.334 for 2334).
    const QString plain = QStringLiteral("CSV (*.csv)");
    const QString forLocale = QStringLiteral("CSV for this locale (*.csv)");
    QString filter = plain;
    const QString typed = platform().askSaveFileName(QStringLiteral("Export Chart Data"), folder + QStringLiteral("/Untitled"),
                                                     plain + QStringLiteral(";;") + forLocale, &filter);
    if (typed.isEmpty())
        return;
    const QString fileName = WithFilterEnding(typed, filter);
    const CsvDialect dialect = filter == forLocale ? localeCsvDialect(QLocale()) : CsvDialect{};
    const QString error = SaveFileContents(fileName, chartDataCsv(*c_.ui.iPlot1, dialect));
    if (!error.isEmpty()) {
        openDialog(DialogKind::Error, QStringLiteral("Cannot write the file \"%1\": %2").arg(fileName, error));
        return;
    }
    lastExportFolder_ = QFileInfo(fileName).absolutePath();
}

namespace {

// Without a file manager (none installed, or none the desktop's opener knows for folders) the
// operator still learns where to look.
void openFolder(const QString& folder, const char* whatIsThere)
{
    platform().shellOpenChecked(QUrl::fromLocalFile(folder).toString(), [folder, whatIsThere](bool opened) {
        if (!opened)
            openDialog(DialogKind::Info, QStringLiteral("No file manager could be started. %1 in\n%2")
                                             .arg(QLatin1String(whatIsThere), QDir::toNativeSeparators(folder)));
    });
}

}  // namespace

void RunRecords::openRecordsFolder()
{
    // Before the first record there is nothing to open; an empty folder says more than an error.
    const QString folder = recordsFolder();
    QDir().mkpath(folder);
    openFolder(folder, "The records are");
}

void RunRecords::openRecord(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        openFolder(folder, "The record is");
    else
        openFolder(recordsFolder(), "The records are");
}

}  // namespace velmar
