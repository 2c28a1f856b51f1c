/*
 * Writes one record folder for a run, a test or a manual recording: record.ini kept through
 * IniFile, and data.csv through the data_ writer with one CSV row per call. The constructor makes
 * the folder, saves record.ini at once and opens data.csv with its header. Rows then come through
 * the kind's add method into addRow. finish, which takes effect once, closes the data, saves the
 * chart pictures and writes the end and the results into the profile. Only the first failure is
 * kept, and failure() reports it.
 */
#include "controller/records/run_record.h"

#include "platform/file_save.h"

namespace velmar {
namespace {

#ifndef VELMAR_VERSION
#define VELMAR_VERSION ""
#endif

const QString kRecord = QStringLiteral("Record");
const QString kSettings = QStringLiteral("Settings");
const QString kResult = QStringLiteral("Result");

// A found file has to explain itself without this program at hand.
const QByteArray kIniPreamble =
    "; A record of the Kestrom electropolishing instrument: data.csv holds the rows, chart.png\n"
    "; and chart.svg the chart at the end. Currents in mA, voltages in V, positions in motor\n"
    "; steps below the top and in mm, times ISO 8601 local time. An EndReason of \"incomplete\"\n"
    "; means the program ended before the record did.\n"
    "; A row's current_mA is the mean of the readings taken during that half cycle or step\n"
    "; alone; it is empty when none came (no current flowed: the supply output was off).\n"
    "; SupplyOutput in [Result] says whether the output was on at every row, at none, or\n"
    "; partly.\n"
    "; A polish run: cycle counts half cycles from the run's start, 0.5 per evaluation;\n"
    "; total_mA (and Total) is the sum of the half cycles' average currents, the measure the\n"
    "; \"Total Charge\" limit is set in, in mA per half cycle and no charge; charge_C (and\n"
    "; Charge) is the charge that flowed since the run began, in coulombs: every reading's\n"
    "; current over the time until the next one. Cycles is the cycles the electrode made, a\n"
    "; half for a stroke down whose way back was skipped.\n"
    "; A volt vs current test: MaxVolts ends the range and is not applied itself;\n"
    "; SweptFromVolts and SweptToVolts are the first and last voltages measured.\n";

// The columns after the time, each with its unit and written to the resolution of what it
// holds: times to the millisecond, currents (three raw counts averaged) to a microampere, the
// cycle count in halves.
const CsvColumn kPolishColumns[] = {
    {"elapsed_s", 3}, {"cycle", 1}, {"current_mA", 3}, {"total_mA", 3}, {"charge_C", 6}};
const CsvColumn kViTestColumns[] = {{"voltage_V", 0}, {"current_mA", 3}, {"zero_offset_counts", 0}};
const CsvColumn kManualColumns[] = {{"elapsed_s", 3}, {"current_mA", 3}};
// The places LastCurrent and Total are written to, the same as the current_mA and total_mA
// columns.
constexpr int kCurrentDecimals = 3;

std::span<const CsvColumn> columnsFor(RecordKind kind)
{
    // Manual, and any value outside the three kinds, get the manual columns.
    switch (kind) {
    case RecordKind::Polish:
        return kPolishColumns;
    case RecordKind::ViTest:
        return kViTestColumns;
    case RecordKind::Manual:
        break;
    }
    return kManualColumns;
}

}  // namespace

RunRecord::RunRecord(RecordKind kind, const QString& parent, const QDateTime& start, const QString& title,
                     const QList<RecordSetting>& settings)
    : kind_(kind), ini_(kIniPreamble)
{
    // Every row is formatted into this one buffer.
    line_.reserve(128);
    const QString name = recordFolderName(start, kind);
    const CreatedFolder created = createRecordFolder(parent, name);
    // When creation returns no path, folder_ falls back to parent/name.
    folder_ = created.path.isEmpty() ? parent + QLatin1Char('/') + name : created.path;
    if (!created.error.isEmpty()) {
        // Without a folder, folderMade_ stays false and data.csv is never opened, so addRow only
        // counts rows and finish() writes nothing.
        fail(created.error);
        return;
    }
    folderMade_ = true;

    // The profile starts as the preamble text, so these sections are appended after its comment
    // lines, with its LF line endings.
    ini_.setValue(kRecord, QStringLiteral("Kind"), recordKindName(kind));
    ini_.setValue(kRecord, QStringLiteral("Version"), QStringLiteral(VELMAR_VERSION));
    ini_.setValue(kRecord, QStringLiteral("Start"), isoTime(start));
    // End is written empty and EndReason as incomplete, and both are saved right away, so a record
    // whose program stops before finish() reads as incomplete.
    ini_.setValue(kRecord, QStringLiteral("End"), QString());
    ini_.setValue(kRecord, QStringLiteral("EndReason"), QString::fromLatin1(Incomplete));
    ini_.setValue(kRecord, QStringLiteral("Title"), title);
    for (const RecordSetting& setting : settings)
        ini_.setValue(kSettings, setting.key, setting.value);
    // A failed save is recorded by saveIni and does not stop data.csv from being opened.
    saveIni();

    // The header is "time," followed by the kind's columns, for example
    // "time,voltage_V,current_mA,zero_offset_counts\r\n" for a V-I test.
    if (data_.open(folder_ + QStringLiteral("/data.csv")))
        data_.append("time," + csvHeader(columnsFor(kind)));
    else
        fail(QStringLiteral("data.csv: ") + data_.error());
}

void RunRecord::addRow(qint64 time, std::initializer_list<double> values)
{
    if (finished_)
        return;
    // The run's own count, whatever reached the file: when the writer fails (a full disk) is
    // up to its thread, and the count must not depend on that.
    ++rows_;
    // Without a file to go to, a row is not even formatted: a failed record costs the run
    // nothing.
    if (!data_.isOpen() || data_.failed())
        return;
    // line_ is cleared because appendCsvRow only appends; the local offset comes from the
    // per-quarter-hour cache.
    line_.truncate(0);
    appendCsvRow(line_, time, localOffset_.at(time), columnsFor(kind_), values);
    data_.append(line_);
}

void RunRecord::addPolishRow(qint64 time, double elapsedSeconds, double cycle, double current, double total,
                             double charge)
{
    addRow(time, {elapsedSeconds, cycle, current, total, charge});
    // The last values are kept even when the row was not written, for LastCurrent and Total in
    // [Result].
    lastCurrent_ = current;
    total_ = total;
}

void RunRecord::addViTestRow(qint64 time, int volts, double current, int zeroOffset)
{
    // The voltage and the zero offset go through 0-place columns, so 12 is written as "12".
    addRow(time, {static_cast<double>(volts), current, static_cast<double>(zeroOffset)});
    lastCurrent_ = current;
}

void RunRecord::addManualRow(qint64 time, double elapsedSeconds, double current)
{
    addRow(time, {elapsedSeconds, current});
    lastCurrent_ = current;
}

void RunRecord::finish(const QDateTime& end, const QString& reason, const RecordPictures& pictures,
                       const QList<RecordSetting>& results)
{
    if (finished_)
        return;
    // This is set before anything else, so a second finish() and any later row are ignored, even
    // when the folder was never made.
    finished_ = true;
    if (!folderMade_)
        return;
    // A failed close is recorded, but the pictures and the profile are still written.
    if (data_.isOpen() && !data_.close())
        fail(QStringLiteral("data.csv: ") + data_.error());
    writeFile(QStringLiteral("chart.png"), pictures.png);
    writeFile(QStringLiteral("chart.svg"), pictures.svg);

    ini_.setValue(kRecord, QStringLiteral("End"), isoTime(end));
    ini_.setValue(kRecord, QStringLiteral("EndReason"), reason);
    ini_.setValue(kResult, QStringLiteral("Rows"), QString::number(rows_));
    // A NaN last current leaves LastCurrent empty.
    ini_.setValue(kResult, QStringLiteral("LastCurrent"), csvNumberText(lastCurrent_, kCurrentDecimals));
    if (kind_ == RecordKind::Polish) {
        ini_.setValue(kResult, QStringLiteral("Total"), csvNumberText(total_, kCurrentDecimals));
    }
    // Results go after the standard keys; a result whose key is already in [Result] replaces that
    // value, since setValue matches names without regard to case.
    for (const RecordSetting& result : results)
        ini_.setValue(kResult, result.key, result.value);
    saveIni();
}

QString RunRecord::failure() const
{
    // A reason recorded by fail() takes precedence over the writer's.
    if (!failure_.isEmpty())
        return failure_;
    // The writer fails on its own thread; its reason is picked up here.
    return data_.failed() ? QStringLiteral("data.csv: ") + data_.error() : QString();
}

bool RunRecord::saveIni()
{
    QString error;
    if (ini_.save(folder_ + QStringLiteral("/record.ini"), &error))
        return true;
    fail(QStringLiteral("record.ini: ") + error);
    return false;
}

void RunRecord::writeFile(const QString& name, const QByteArray& bytes)
{
    // An empty picture counts as a drawing failure, and no file is written.
    if (bytes.isEmpty()) {
        fail(name + QStringLiteral(": the chart could not be drawn"));
        return;
    }
    const QString error = SaveFileContents(folder_ + QLatin1Char('/') + name, bytes);
    if (!error.isEmpty())
        fail(name + QStringLiteral(": ") + error);
}

void RunRecord::fail(const QString& reason)
{
    // Only the first reason is kept; later ones are dropped.
    if (failure_.isEmpty())
        failure_ = reason;
}

}  // namespace velmar
