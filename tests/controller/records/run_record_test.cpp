/*
 * Tests RunRecord, which makes a time-stamped folder under a records directory as it is built,
 * writes record.ini at once with an empty End and an "incomplete" end reason, appends CSV rows in
 * the layout of its record kind, and at finish writes the end, the result and two chart files.
 * Each test builds a record in a temporary directory and reads the files back with IniFile and a
 * plain file read. The failure cases check that a folder that cannot be made, or a file size
 * limit, gives a reason from failure() while what was already written stays whole. Rows added
 * after finish are not written.
 */
#include "controller/records/csv_format.h"
#include "controller/records/ini_file.h"
#include "controller/records/run_record.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// instead of stopping the test.
QByteArray contents(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The start is one hour east of UTC, so both forms are fixed: the folder name uses the wall time
// 14-05-09 and Start keeps the +01:00 offset.
const QDateTime kStart(QDate(2026, 3, 4), QTime(14, 5, 9), QTimeZone(3600));

// Each test gets its own temporary directory, and the records sit two levels below it, so the
// folder test can block the first level with a file.
struct RunRecordTest : ::testing::Test {
    QTemporaryDir dir;
    QString records() const { return dir.filePath("Velmar/records"); }
    IniFile ini(const RunRecord& record) const { return IniFile(contents(record.folder() + "/record.ini")); }
    QString value(const RunRecord& record, const char* section, const char* key) const
    {
        // "<missing>" tells an absent key from one that is present but empty, as TotalCharge is
        // below.
        return ini(record).value(section, key).value_or("<missing>");
    }
};

}  // namespace

TEST_F(RunRecordTest, AtTheStartTheRecordAlreadyExplainsItselfAndReadsAsIncomplete)
{
    // The title has a comma and quotes, and one setting is empty, so both must come back from
    // record.ini unchanged.
    RunRecord record(RecordKind::Polish, records(), kStart, "Ni, batch \"7\"",
                     {{"HomeSteps", "156"}, {"HomeMm", "0.9984"}, {"TotalCharge", ""}});

    EXPECT_EQ(record.folder(), records() + "/2026-03-04_14-05-09_polish");
    EXPECT_EQ(value(record, "Record", "Kind"), "polish");
    EXPECT_FALSE(value(record, "Record", "Version").isEmpty());
    EXPECT_EQ(value(record, "Record", "Start"), "2026-03-04T14:05:09.000+01:00");
    EXPECT_EQ(value(record, "Record", "End"), "");
    EXPECT_EQ(value(record, "Record", "EndReason"), "incomplete");
    EXPECT_EQ(value(record, "Record", "Title"), "Ni, batch \"7\"");
    EXPECT_EQ(value(record, "Settings", "HomeSteps"), "156");
    EXPECT_EQ(value(record, "Settings", "HomeMm"), "0.9984");
    EXPECT_EQ(value(record, "Settings", "TotalCharge"), "");  // as typed: empty is no limit
    EXPECT_EQ(value(record, "Result", "Rows"), "<missing>");
    EXPECT_TRUE(contents(record.folder() + "/record.ini").startsWith("; A record of the Kestrom"));
    EXPECT_TRUE(record.failure().isEmpty());
}

TEST_F(RunRecordTest, EachKindWritesItsRowsUnderItsHeaderAndItsResultAtTheEnd)
{
    // Every row uses the same time, 1.5 s after the start, so each expected CSV line begins with
    // the same text.
    const qint64 t = kStart.addMSecs(1500).toMSecsSinceEpoch();
    const QByteArray at = isoTime(QDateTime::fromMSecsSinceEpoch(t)).toLatin1();  // rows are in local time
    struct Case {
        RecordKind kind;
        std::function<void(RunRecord&)> rows;
        QByteArray csv;
        QStringList result;  // Rows, LastCurrent, Total
    } cases[] = {
        {RecordKind::Polish,
         [&](RunRecord& r) {
             // Numbers are cut to six significant digits: 0.22537500000000001 is written as
             // 0.225375, and 3.2500000000000004 below as 3.25.
             r.addPolishRow(t, 1.5, 0.5, 150.25, 150.25, 0.22537500000000001);
             // The NaN current leaves its CSV field empty, and the expected result then has an
             // empty LastCurrent, while Total stays at 150.25.
             r.addPolishRow(t, 3.2500000000000004, 1.0, qQNaN(), 150.25, 0.2253751);  // nothing measured
         },
         "time,elapsed_s,cycle,current_mA,total_mA,charge_C\r\n" + at + ",1.5,0.5,150.25,150.25,0.225375\r\n"
             + at + ",3.25,1,,150.25,0.225375\r\n",
         {"2", "", "150.25"}},
        {RecordKind::ViTest,
         [&](RunRecord& r) {
             r.addViTestRow(t, 4, 12.5, 3);
             // 20.000000000000004 is written as 20, both in its row and as LastCurrent; only the
             // polish kind has a Total.
             r.addViTestRow(t, 5, 20.000000000000004, -2);
         },
         "time,voltage_V,current_mA,zero_offset_counts\r\n" + at + ",4,12.5,3\r\n" + at + ",5,20,-2\r\n",
         {"2", "20", "<missing>"}},
        {RecordKind::Manual, [&](RunRecord& r) { r.addManualRow(t, 0.03, 150.26666666666668); },
         "time,elapsed_s,current_mA\r\n" + at + ",0.03,150.267\r\n",
         {"1", "150.267", "<missing>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(recordKindName(c.kind).toStdString());
        RunRecord record(c.kind, records(), kStart, "Title", {});
        c.rows(record);
        // The chart bytes come in png, svg order, as chart.png and chart.svg; extra result pairs
        // such as criteria_met go into the Result section.
        record.finish(kStart.addSecs(60), "number-of-cycles", {"png bytes", "svg bytes"}, {{"criteria_met", "x y"}});
        record.addManualRow(t, 9.0, 9.0);  // after the end: not written

        EXPECT_EQ(contents(record.folder() + "/data.csv"), c.csv);
        EXPECT_EQ(value(record, "Record", "End"), "2026-03-04T14:06:09.000+01:00");
        EXPECT_EQ(value(record, "Record", "EndReason"), "number-of-cycles");
        EXPECT_EQ(QStringList({value(record, "Result", "Rows"), value(record, "Result", "LastCurrent"),
                               value(record, "Result", "Total")}),
                  c.result);
        EXPECT_EQ(value(record, "Result", "criteria_met"), "x y");
        EXPECT_EQ(contents(record.folder() + "/chart.png"), "png bytes");
        EXPECT_EQ(contents(record.folder() + "/chart.svg"), "svg bytes");
        // Exactly four files, so finish leaves nothing else in the folder.
        EXPECT_EQ(QDir(record.folder()).entryList(QDir::Files),
                  QStringList({"chart.png", "chart.svg", "data.csv", "record.ini"}));
        EXPECT_TRUE(record.failure().isEmpty()) << record.failure().toStdString();
    }
}

TEST_F(RunRecordTest, NoFolderMeansAFailureWithItsReasonAndNothingElse)
{
    QFile(dir.filePath("Velmar")).open(QIODevice::WriteOnly);  // a file where the folder should be
    RunRecord record(RecordKind::Manual, records(), kStart, "Title", {{"HomeSteps", "156"}});
    record.addManualRow(kStart.toMSecsSinceEpoch(), 0.0, 1.0);
    record.finish(kStart, "stopped", {"png", "svg"});

    EXPECT_EQ(record.folder(), records() + "/2026-03-04_14-05-09_manual");
    // failure() carries the system's error text, here from trying to make a directory below a
    // plain file.
    EXPECT_EQ(record.failure(), "Not a directory");
    // Nothing is made beside the blocking file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Velmar"});
}

TEST_F(RunRecordTest, AFullDiskKeepsWhatWasWrittenAndSaysWhy)
{
    RunRecord record(RecordKind::Manual, records(), kStart, "Title", {});
    const QString csv = record.folder() + "/data.csv";
    {
        // The limit is held in its own block, so it ends before the files are read back.
        const test::FileSizeLimit full(2500);  // more than record.ini needs, less than the rows
        for (int i = 0; i < 100; ++i)
            record.addManualRow(kStart.toMSecsSinceEpoch(), i * 0.03, 5.0);
        record.finish(kStart.addSecs(3), "stopped", {"png", "svg"});
    }
    EXPECT_EQ(record.failure(), "data.csv: File too large");
    // As many whole rows as fitted, and not the part of the next one that did.
    EXPECT_GT(contents(csv).size(), 2450);
    // The file ends on a whole row, the current 5 and its CRLF.
    EXPECT_TRUE(contents(csv).endsWith(",5\r\n"));
    EXPECT_TRUE(contents(csv).startsWith("time,elapsed_s,current_mA\r\n" + isoTime(kStart.toLocalTime()).toLatin1()
                                         + ",0,5\r\n"));
    // The small files still fit: the end is known even though the rows are not all there.
    EXPECT_EQ(value(record, "Record", "EndReason"), "stopped");
    // Rows counts all 100 rows added, not only those that reached the disk.
    EXPECT_EQ(value(record, "Result", "Rows"), "100");
}

// The end replaces record.ini; a disk with room for the old file but not the new one keeps the
// old one whole (it still says the run had started and what with) instead of an empty file.
TEST_F(RunRecordTest, ADiskTooFullForTheFinalRecordIniKeepsTheFirstOne)
{
    RunRecord record(RecordKind::Polish, records(), kStart, "Title", {{"HomeSteps", "156"}});
    const QString ini = record.folder() + "/record.ini";
    const QByteArray atStart = contents(ini);
    ASSERT_FALSE(atStart.isEmpty());
    {
        // This leaves room for the first record.ini and 20 bytes more, which the test takes as too
        // little for the final one with its end and result.
        const test::FileSizeLimit full(atStart.size() + 20);
        record.addPolishRow(kStart.toMSecsSinceEpoch(), 1.0, 0.5, 150.0, 150.0, 0.15);
        record.finish(kStart.addSecs(3), "stopped", {"png", "svg"});
    }
    // Byte for byte the file written at the start.
    EXPECT_EQ(contents(ini), atStart);
    EXPECT_EQ(record.failure(), "record.ini: File too large");
    // Hidden files are listed too, so a leftover temporary file would show even if hidden.
    EXPECT_EQ(QDir(record.folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"chart.png", "chart.svg", "data.csv", "record.ini"}));  // no temporary left
}
