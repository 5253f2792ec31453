// Reading and writing logger.ini: our parse and text composition against
// inih parsing the same bytes, and a plain memchr scan over them as the
// floor that any reader of the text must pay. Two files: a generated one of
// about 1 MB and a typical one of 24 line sections.

#include "loggerconfig/IniParser.h"

#include <benchmark/benchmark.h>
#include <ini.h>

#include <cstring>
#include <string>
#include <vector>

using namespace korvane;

namespace {

// The 24 line sections, then (when `bytes` asks for more) the logger's
// other settings until the text is that long.
std::string LoggerIni(std::size_t bytes)
{
    std::string text;
    for (int i = 0; i < 24; ++i)
        text += "[" + LineSectionName(i) + "]\r\nChannelName=Channel " + std::to_string(i + 1) + "\r\nMode="
                + std::string(kModeTexts[std::size_t(i % 3)]) + "\r\n";
    for (int i = 0; text.size() < bytes; ++i)
        text += "[device" + std::to_string(i) + "]\r\nGain=" + std::to_string(i % 100) + "\r\nPath=/var/spool/logger/d"
                + std::to_string(i) + "\r\nCodec=pcm16\r\nRate=8000\r\n";
    return text;
}

const std::string& Text(std::int64_t size)
{
    static const std::string typical = LoggerIni(0);
    static const std::string large = LoggerIni(1 << 20);
    return size == 0 ? typical : large;
}

void Report(benchmark::State& state, const std::string& text)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["bytes"] = double(text.size());
}

void BM_OurParseAndBuildText(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    TIniParser parser;
    for (auto _ : state) {
        parser.Parse(text.c_str());
        std::string built = parser.BuildText();
        benchmark::DoNotOptimize(built.data());
    }
    Report(state, text);
}

void BM_OurParse(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    TIniParser parser;
    for (auto _ : state) {
        parser.Parse(text.c_str());
        benchmark::DoNotOptimize(parser.Sections().data());
    }
    Report(state, text);
}

void BM_OurBuildText(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    TIniParser parser;
    parser.Parse(text.c_str());
    for (auto _ : state) {
        std::string built = parser.BuildText();
        benchmark::DoNotOptimize(built.data());
    }
    Report(state, text);
}

// inih hands each entry to a callback; this one keeps what our model keeps,
// so both sides end with the same sections and entries in memory.
struct Model {
    std::vector<TIniParser::tSect> sections;
};

int Keep(void* user, const char* section, const char* key, const char* value)
{
    auto& sections = static_cast<Model*>(user)->sections;
    if (sections.empty() || sections.back().Name != section)
        sections.push_back({section, {}});
    sections.back().Data.push_back({key, value});
    return 1;
}

int Ignore(void*, const char*, const char*, const char*)
{
    return 1;
}

void BM_InihParseToModel(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    for (auto _ : state) {
        Model model;
        ini_parse_string(text.c_str(), Keep, &model);
        benchmark::DoNotOptimize(model.sections.data());
    }
    Report(state, text);
}

void BM_InihParseOnly(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ini_parse_string(text.c_str(), Ignore, nullptr));
    Report(state, text);
}

// Every line end found with memchr: touching each byte once, nothing more.
void BM_MemchrScan(benchmark::State& state)
{
    const std::string& text = Text(state.range(0));
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* at = text.data();
        const char* const end = at + text.size();
        while ((at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at))))) {
            ++lines;
            ++at;
        }
        benchmark::DoNotOptimize(lines);
    }
    Report(state, text);
}

// Argument 0: the typical 24-line file; 1: the file of about 1 MB.
BENCHMARK(BM_OurParseAndBuildText)->Arg(0)->Arg(1);
BENCHMARK(BM_OurParse)->Arg(0)->Arg(1);
BENCHMARK(BM_OurBuildText)->Arg(0)->Arg(1);
BENCHMARK(BM_InihParseToModel)->Arg(0)->Arg(1);
BENCHMARK(BM_InihParseOnly)->Arg(0)->Arg(1);
BENCHMARK(BM_MemchrScan)->Arg(0)->Arg(1);

} // namespace
