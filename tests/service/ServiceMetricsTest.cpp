// The text of korvaned's metrics file, from counters and a moment given.
#include "service/ServiceMetrics.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace korvane {
namespace {

// The value of the sample `series` (name and labels as written), or nothing
// when the text has no such sample.
std::optional<std::string> Sample(const std::string& text, const std::string& series)
{
    // Returns the rest of the first line that begins with the series followed by a space, so the
    // labels must match exactly, including their order and escapes.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(series + " "))
            return line.substr(series.size() + 1);
    return std::nullopt;
}

// Only the given slot is filled; the 0-based index shows up as line index + 1, so index 11 becomes
// line "12" and section "line12".
ServiceMoment WithLine(int index, std::string mode, std::string channel)
{
    ServiceMoment moment;
    moment.lines[static_cast<std::size_t>(index)] = IniLineText{std::move(mode), std::move(channel)};
    return moment;
}

TEST(ServiceMetrics, ChannelNamesAreEscapedAndMadeUtf8)
{
    struct Case {
        std::string channel;
        std::string label;
    } const cases[] = {
        {"Studio A", R"(Studio A)"},
        {R"(C:\rec\)", R"(C:\\rec\\)"},
        {R"(say "hi")", R"(say \"hi\")"},
        {"two\nlines", R"(two\nlines)"},
        {"a\\\"\n", R"(a\\\"\n)"},
        {"tab\there", "tab\there"},               // no other character is escaped
        {"K\xC3\xB6ln", "K\xC3\xB6ln"},           // UTF-8 stays
        {"bad\xFF byte", "bad\xEF\xBF\xBD byte"}, // what is not UTF-8 is replaced
        {"", ""},
    };
    // Only backslash, double quote and newline are escaped; a byte that is not valid UTF-8 becomes
    // the three-byte replacement character.
    for (const Case& c : cases) {
        const std::string text = MetricsText(ServiceCounters(), WithLine(11, "vox", c.channel));
        EXPECT_EQ(Sample(text, "korvane_line_mode{line=\"12\",section=\"line12\",channel=\"" + c.label + "\"}"), "1")
            << c.channel << " in\n"
            << text;
    }
}

TEST(ServiceMetrics, LineModesShowTheLinesTheFileHas)
{
    struct Case {
        std::string mode;
        std::string value;
    } const cases[] = {
        {"disable", "0"}, {"vox", "1"}, {"continuous", "2"}, {"VOX", "-1"}, {"", "-1"}, {"vox ", "-1"},
    };
    // Only the exact lowercase words map to 0, 1 and 2; a different case, an empty mode or a
    // trailing space gives -1.
    for (const Case& c : cases) {
        const std::string text = MetricsText(ServiceCounters(), WithLine(0, c.mode, "One"));
        EXPECT_EQ(Sample(text, R"(korvane_line_mode{line="1",section="line01",channel="One"})"), c.value) << c.mode;
    }

    ServiceMoment moment = WithLine(0, "vox", "One");
    moment.lines[23] = IniLineText{"continuous", "Last"};
    const std::string text = MetricsText(ServiceCounters(), moment);
    EXPECT_EQ(Sample(text, R"(korvane_line_mode{line="24",section="line24",channel="Last"})"), "2");
    // HELP and TYPE lines start with '#', so counting "\nkorvane_line_mode{" counts only samples,
    // and only slots 0 and 23 are filled.
    std::size_t series = 0;
    for (std::size_t at = text.find("\nkorvane_line_mode{"); at != std::string::npos;
         at = text.find("\nkorvane_line_mode{", at + 1))
        ++series;
    EXPECT_EQ(series, 2u) << "a line without a section has no series:\n" << text;
}

TEST(ServiceMetrics, SwitchesAreCountedByCauseAndResultFromZero)
{
    ServiceCounters counters;
    // Before anything is counted, the seven cause/result pairs are already present as 0, while
    // outside/failed never appears.
    const std::string before = MetricsText(counters, {});
    for (const char* series : {R"(cause="schedule",result="written")", R"(cause="schedule",result="failed")",
                               R"(cause="suspend",result="written")", R"(cause="suspend",result="failed")",
                               R"(cause="command",result="written")", R"(cause="command",result="failed")",
                               R"(cause="outside",result="written")"})
        EXPECT_EQ(Sample(before, "korvane_switches_total{" + std::string(series) + "}"), "0") << series;
    EXPECT_EQ(Sample(before, R"(korvane_switches_total{cause="outside",result="failed"})"), std::nullopt);

    // Only the two written schedule switches with a latency enter the histogram; the failed one,
    // and switches given no latency, do not.
    counters.CountSwitch(SwitchCause::Schedule, true, 0.004);
    counters.CountSwitch(SwitchCause::Schedule, true, 0.006);
    counters.CountSwitch(SwitchCause::Schedule, false, 0.002);
    counters.CountSwitch(SwitchCause::Suspend, true);
    counters.CountSwitch(SwitchCause::Outside, true);
    counters.CountSwitch(SwitchCause::Outside, true);
    const std::string after = MetricsText(counters, {});
    EXPECT_EQ(Sample(after, R"(korvane_switches_total{cause="schedule",result="written"})"), "2");
    EXPECT_EQ(Sample(after, R"(korvane_switches_total{cause="schedule",result="failed"})"), "1");
    EXPECT_EQ(Sample(after, R"(korvane_switches_total{cause="suspend",result="written"})"), "1");
    EXPECT_EQ(Sample(after, R"(korvane_switches_total{cause="command",result="written"})"), "0");
    EXPECT_EQ(Sample(after, R"(korvane_switches_total{cause="outside",result="written"})"), "2");
    // Only the timed switches that were written have a latency.
    EXPECT_EQ(Sample(after, "korvane_switch_latency_seconds_count"), "2");
}

// Buckets are cumulative, a bound counts the latency equal to it, the +Inf
// bucket holds every latency, and a clock set back counts as no wait.
TEST(ServiceMetrics, LatencyBucketsAreCumulative)
{
    // Cumulative counts: up to 0.001 holds 0.0005, 0.001 and -0.5 taken as 0, so 3. Up to 0.005
    // adds 0.003, 0.003 and 0.005 for 6. Then 0.2 makes 7 at 0.25, 10.0 makes 8 at bound 10, and
    // 30 only reaches +Inf at 9.
    ServiceCounters counters;
    for (const double seconds : {0.0005, 0.001, 0.003, 0.003, 0.005, 0.2, 10.0, 30.0, -0.5})
        counters.CountSwitch(SwitchCause::Schedule, true, seconds);
    const std::string text = MetricsText(counters, {});

    const std::pair<const char*, const char*> buckets[] = {
        {"0.001", "3"}, {"0.0025", "3"}, {"0.005", "6"}, {"0.01", "6"}, {"0.025", "6"}, {"0.05", "6"}, {"0.1", "6"},
        {"0.25", "7"},  {"0.5", "7"},    {"1", "7"},     {"2.5", "7"},  {"5", "7"},     {"10", "8"},   {"+Inf", "9"},
    };
    for (const auto& [bound, count] : buckets)
        EXPECT_EQ(Sample(text, "korvane_switch_latency_seconds_bucket{le=\"" + std::string(bound) + "\"}"), count)
            << bound << " in\n"
            << text;
    EXPECT_EQ(Sample(text, "korvane_switch_latency_seconds_count"), "9");
    // The sum adds 0.0005, 0.001, 0.003, 0.003, 0.005, 0.2, 10 and 30, with -0.5 counted as 0, to
    // give 40.2125. value_or makes a missing sum fail the comparison instead of throwing.
    EXPECT_DOUBLE_EQ(std::stod(Sample(text, "korvane_switch_latency_seconds_sum").value_or("0")), 40.2125);
}

TEST(ServiceMetrics, LoggerIniProblemsAndTheLastWalk)
{
    ServiceCounters counters;
    const std::string fresh = MetricsText(counters, {});
    EXPECT_EQ(Sample(fresh, "korvane_logger_ini_problem"), "0");
    EXPECT_EQ(Sample(fresh, "korvane_logger_ini_failures_total"), "0");
    // Without a lastWalk moment, the last-walk gauge is left out entirely.
    EXPECT_EQ(fresh.find("korvane_last_walk_timestamp_seconds"), std::string::npos) << "no walk yet:\n" << fresh;

    counters.CountIniFailure();
    counters.CountIniFailure();
    ServiceMoment moment;
    moment.iniProblem = true;
    moment.lastWalk = 1797500000.125;
    const std::string text = MetricsText(counters, moment);
    EXPECT_EQ(Sample(text, "korvane_logger_ini_problem"), "1");
    EXPECT_EQ(Sample(text, "korvane_logger_ini_failures_total"), "2");
    EXPECT_EQ(Sample(text, "korvane_last_walk_timestamp_seconds"), "1797500000.125");
}

// Every family is introduced by its HELP and TYPE lines, once, and its
// samples follow them before the next family; the text ends with a newline.
TEST(ServiceMetrics, EachFamilyIsOneBlockUnderItsHelpAndType)
{
    // Two lines and a lastWalk give every one of the six families at least one sample.
    ServiceMoment moment = WithLine(2, "vox", "Three");
    moment.lines[5] = IniLineText{"disable", "Six"};
    moment.lastWalk = 1;
    const std::string text = MetricsText(ServiceCounters(), moment);
    ASSERT_TRUE(text.ends_with("\n"));

    std::map<std::string, std::string> types;
    std::string family;
    std::istringstream lines(text);
    // A HELP line opens a family and must not repeat, its TYPE must follow for the same name, and
    // every other line must be a sample of that family or a histogram _bucket, _sum or _count.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string hash, keyword, name, type;
        if (line.starts_with("# HELP ")) {
            words >> hash >> keyword >> name;
            EXPECT_FALSE(types.contains(name)) << "a second block of " << name;
            family = name;
            types[name] = "";
        } else if (line.starts_with("# TYPE ")) {
            words >> hash >> keyword >> name >> type;
            EXPECT_EQ(name, family) << "TYPE right after its HELP";
            types[name] = type;
        } else {
            // A sample's name ends at its first '{' or space.
            const std::string sample = line.substr(0, line.find_first_of("{ "));
            const bool histogramPart =
                types[family] == "histogram"
                && (sample == family + "_bucket" || sample == family + "_sum" || sample == family + "_count");
            EXPECT_TRUE(sample == family || histogramPart) << line << " in the block of " << family;
        }
    }
    EXPECT_EQ(types, (std::map<std::string, std::string>{
                         {"korvane_line_mode", "gauge"},
                         {"korvane_switches_total", "counter"},
                         {"korvane_switch_latency_seconds", "histogram"},
                         {"korvane_logger_ini_problem", "gauge"},
                         {"korvane_logger_ini_failures_total", "counter"},
                         {"korvane_last_walk_timestamp_seconds", "gauge"},
                     }));
}

} // namespace
} // namespace korvane
