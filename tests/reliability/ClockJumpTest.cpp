// The wall clock jumps: forward and back by an hour, and across midnight.
// Every tick judges each event afresh from its fields, so no line stays on
// past its stop, and LastEvent moves only when a line really switches on.
#include "WindowWorld.h"

#include <QTest>

#include <array>

using namespace korvane;
using namespace korvane::test;

namespace {

// "Morning" on line01 from 08:00 to 10:00, "Night" on line02 from 22:00 to
// 02:00, "Brief" on line03 from 12:00 to 12:30, every day from 10 March.
constexpr int kEvents = 3;
// The names follow the order of the three DailyEvent entries and line sections 0 to 2, so index e
// addresses an event, its line and its expected values together.
constexpr std::array<const char*, kEvents> kNames = {"Morning", "Night", "Brief"};

// One tick of a scenario: the moment the clock is moved to, and what every event must show right
// after it.
struct Step {
    SerialDateTime at;
    std::array<bool, kEvents> on;                 // each event's line records
    std::array<SerialDateTime, kEvents> lastEvent; // 0: never switched on
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

const SerialDateTime kNever = 0;

const std::vector<Scenario>& Scenarios()
{
    // Passed as At's fifth argument to put a time on the day after the base day, which the steps
    // across midnight need.
    const int nextDay = 1;
    // Built on the first call and shared by the data function and the test body, which both index
    // into it.
    static const std::vector<Scenario> scenarios = {
        {"forward an hour out of a run",
         {{At(9, 30), {true, false, false}, {At(9, 30), kNever, kNever}},
          {At(10, 30), {false, false, false}, {At(9, 30), kNever, kNever}}}},
        {"forward an hour into a run",
         {{At(7, 30), {false, false, false}, {kNever, kNever, kNever}},
          {At(8, 30), {true, false, false}, {At(8, 30), kNever, kNever}}}},
        {"forward an hour over a whole run",
         {{At(11, 50), {false, false, false}, {kNever, kNever, kNever}},
          {At(12, 50), {false, false, false}, {kNever, kNever, kNever}}}},
        {"back an hour into a run",
         {{At(10, 30), {false, false, false}, {kNever, kNever, kNever}},
          {At(9, 30), {true, false, false}, {At(9, 30), kNever, kNever}}}},
        {"back an hour within a run",
         {{At(9, 45), {true, false, false}, {At(9, 45), kNever, kNever}},
          {At(8, 45), {true, false, false}, {At(9, 45), kNever, kNever}}}},
        {"back an hour out of a run, then on to its start",
         {{At(8, 30), {true, false, false}, {At(8, 30), kNever, kNever}},
          {At(7, 30), {false, false, false}, {At(8, 30), kNever, kNever}},
          {At(8, 0, 0, 10), {true, false, false}, {At(8, 0, 0, 10), kNever, kNever}}}},
        {"forward across midnight within a run, then to its stop",
         {{At(23, 30), {false, true, false}, {kNever, At(23, 30), kNever}},
          {At(0, 30, 0, 0, nextDay), {false, true, false}, {kNever, At(23, 30), kNever}},
          {At(2, 0, 0, 0, nextDay), {false, false, false}, {kNever, At(23, 30), kNever}}}},
        {"forward across midnight past the stop",
         {{At(23, 30), {false, true, false}, {kNever, At(23, 30), kNever}},
          {At(2, 30, 0, 0, nextDay), {false, false, false}, {kNever, At(23, 30), kNever}}}},
        {"back across midnight within a run, then before its start",
         {{At(0, 30, 0, 0, nextDay), {false, true, false}, {kNever, At(0, 30, 0, 0, nextDay), kNever}},
          {At(23, 30), {false, true, false}, {kNever, At(0, 30, 0, 0, nextDay), kNever}},
          {At(21, 30), {false, false, false}, {kNever, At(0, 30, 0, 0, nextDay), kNever}}}},
    };
    return scenarios;
}

} // namespace

class ClockJumpTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle("Korvane"); }

    // One row per scenario, named after it and carrying only its index into Scenarios(); the test
    // body looks up the steps from that index.
    void everyTickJudgesAfresh_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < Scenarios().size(); ++i)
            QTest::newRow(Scenarios()[i].name) << static_cast<int>(i);
    }

    void everyTickJudgesAfresh()
    {
        QFETCH(int, index);
        const Scenario& scenario = Scenarios()[static_cast<std::size_t>(index)];
        // Durations are in minutes. Morning's 120 from 08:00 end at 10:00, and Night's 240 from
        // 22:00 end at 02:00, so Night's run spans midnight. The world's clock starts at the first
        // step's moment.
        WindowWorld world(IniText(3),
                          ScheduleBytes({DailyEvent("Morning", 0, 8, 0, 120, 3), DailyEvent("Night", 1, 22, 0, 240, 3),
                                         DailyEvent("Brief", 2, 12, 0, 30, 3)}),
                          scenario.steps.front().at);
        world.Start();
        for (std::size_t s = 0; s < scenario.steps.size(); ++s) {
            const Step& step = scenario.steps[s];
            // Each step's expected values depend only on that moment, not on which way the clock
            // jumped to reach it.
            world.TickAt(step.at);
            for (int e = 0; e < kEvents; ++e) {
                const auto i = static_cast<std::size_t>(e);
                const QByteArray where = QByteArray("step ") + QByteArray::number(qulonglong(s)) + ", " + kNames[i];
                const TSchEvent& event = *world.Row(kNames[i]).event;
                // A line that is on shows Mode=vox in its logger section and "Recording" in its
                // row; a line that is off shows disable and "Idle".
                QVERIFY2(world.Mode(LineSectionName(e)) == (step.on[i] ? "vox" : "disable"), where);
                QVERIFY2(world.Row(kNames[i]).texts[1] == (step.on[i] ? "Recording" : "Idle"), where);
                // LastEvent moves only when a line goes from off to on. In "back an hour within a
                // run" the line stays on from 09:45 back to 08:45, so LastEvent keeps 09:45.
                QVERIFY2(event.LastEvent == step.lastEvent[i], where);
            }
        }
        // No clock jump may raise an error box.
        QVERIFY(world.prompter.shown.empty());
    }
};

QTEST_MAIN(ClockJumpTest)
#include "ClockJumpTest.moc"
