// data.sch records that the program never writes: each loads, stays off for
// good, is reported once, and the events beside it go on being switched.
#include "WindowWorld.h"

#include <QTest>

#include <bit>
#include <cstdint>
#include <limits>

using namespace korvane;
using namespace korvane::test;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Bytes laid over the record at an offset of its image.
struct Patch {
    std::size_t offset;
    std::string bytes;
};

std::string Byte(int value)
{
    return std::string(1, static_cast<char>(value));
}

std::string Int32(std::int32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
    return bytes;
}

std::string Double(double value)
{
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes += static_cast<char>(std::bit_cast<std::uint64_t>(value) >> (8 * i));
    return bytes;
}

// Offsets in the record image.
constexpr std::size_t kFirstLine = 96;    // Lines[0]: Index, ChannelName at +4, Mode at +55
constexpr std::size_t kDaily = 1480;      // Schedules[1]: Start at +8, Period at +16
constexpr std::size_t kPeriodic = 1512;   // Schedules[2]: PeriodType at +24

struct Hostile {
    const char* name;
    std::vector<Patch> patches;
    const char* problem; // the field the report names; empty for a record that is sound
};

const std::vector<Hostile>& Cases()
{
    static const std::vector<Hostile> cases = {
        {"LineIndex -1", {{1440, Int32(-1)}}, "LineIndex"},
        {"LineIndex equal to LineCount", {{1440, Int32(2)}}, "LineIndex"},
        {"LineIndex 24 of 24 lines", {{1440, Int32(24)}, {1444, Int32(24)}}, "LineIndex"},
        {"LineIndex 2^31 - 1", {{1440, Int32(std::numeric_limits<std::int32_t>::max())}}, "LineIndex"},
        {"LineCount 25", {{1444, Int32(25)}}, "LineCount"},
        {"LineCount -5", {{1444, Int32(-5)}}, "LineCount"},
        {"ScheduleKind 3", {{1544, Byte(3)}}, "ScheduleKind"},
        {"StopCondition 255", {{81, Byte(255)}}, "StopCondition"},
        {"DurationType 6", {{80, Byte(6)}}, "DurationType"},
        {"PeriodType 9 in force", {{1544, Byte(2)}, {kPeriodic + 24, Byte(9)}}, "PeriodType"},
        {"line Mode 3", {{kFirstLine + 55, Byte(3)}}, "Mode"},
        {"line Index 40", {{kFirstLine, Int32(40)}}, "Index"},
        {"Start NaN", {{kDaily + 8, Double(kNaN)}}, "Start"},
        {"Start far past the year 9999", {{kDaily + 8, Double(1e300)}}, "Start"},
        {"Period infinite", {{kDaily + 16, Double(kInfinity)}}, "Period"},
        {"EndDate minus infinity", {{56, Double(-kInfinity)}}, "EndDate"},
        {"EndTime NaN", {{64, Double(kNaN)}}, "EndTime"},
        {"Duration NaN", {{72, Double(kNaN)}}, "Duration"},
        {"LastEvent NaN", {{88, Double(kNaN)}}, "LastEvent"},
        {"every byte 0xFF", {{0, std::string(TSchEvent::kImageSize, '\xff')}}, "ScheduleKind"},
        {"name without a zero byte", {{0, std::string(50, 'N')}}, ""},
        {"channel name without a zero byte", {{kFirstLine + 4, std::string(50, 'C')}}, ""},
    };
    return cases;
}

// logger.ini of two lines with the given line01 channel and the two modes.
std::string Expected(const std::string& channel1, const std::string& mode1, const std::string& mode2)
{
    return "[line01]\r\nChannelName=" + channel1 + "\r\nMode=" + mode1 + "\r\n[line02]\r\nChannelName=Ch2\r\nMode="
        + mode2 + "\r\n";
}

} // namespace

class HostileRecordTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    void hostileRecordsLoadAndDamagedOnesStayOff_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < Cases().size(); ++i)
            QTest::newRow(Cases()[i].name) << static_cast<int>(i);
    }

    // "Hostile" drives line01 and "Sound" line02, both due from 08:00 to
    // 10:00; the window ticks three times at 09:00 and then closes.
    void hostileRecordsLoadAndDamagedOnesStayOff()
    {
        QFETCH(int, index);
        const Hostile& c = Cases()[static_cast<std::size_t>(index)];
        const bool sound = std::string(c.problem).empty();
        std::string bytes = ScheduleBytes({DailyEvent("Hostile", 0, 8, 0, 120, 2), DailyEvent("Sound", 1, 8, 0, 120, 2)});
        for (const Patch& patch : c.patches)
            bytes.replace(patch.offset, patch.bytes.size(), patch.bytes);
        WindowWorld world(IniText(2), bytes, At(7));
        TMainForm& form = world.Start();
        QCOMPARE(form.Events().Count(), 2);
        QVERIFY(world.prompter.shown.empty());

        for (int second = 0; second < 3; ++second)
            world.TickAt(At(9, 0, second));

        const ScheduleRow& hostile = form.Events().At(form.Events().At(0).caption == "Sound" ? 1 : 0);
        // What line01 holds once written: the sound event's own copy of it.
        const std::string channel1 = sound ? GetFixedText(hostile.event->Lines[0].ChannelName) : "Ch1";
        const std::vector<std::string> errors = world.prompter.Errors();
        if (sound) {
            QVERIFY(errors.empty());
            QCOMPARE(hostile.texts[1], std::string("Recording"));
            QCOMPARE(ReadFileBytes(world.Ini()), Expected(channel1, "vox", "vox"));
        } else {
            QCOMPARE(errors.size(), std::size_t(1));
            QVERIFY2(errors[0].find('"' + hostile.caption + '"') != std::string::npos, errors[0].c_str());
            QVERIFY2(errors[0].find(c.problem) != std::string::npos, errors[0].c_str());
            QCOMPARE(hostile.texts[1], std::string("Idle"));
            QCOMPARE(hostile.texts[3], std::string("Never"));
            QCOMPARE(ReadFileBytes(world.Ini()), Expected(channel1, "disable", "vox"));
        }
        QCOMPARE(world.Row("Sound").texts[1], std::string("Recording"));

        // Closing switches off what is on and touches nothing else.
        form.close();
        QCOMPARE(world.prompter.Errors().size(), errors.size());
        QCOMPARE(ReadFileBytes(world.Ini()), Expected(channel1, "disable", "disable"));
    }
};

QTEST_MAIN(HostileRecordTest)
#include "HostileRecordTest.moc"
