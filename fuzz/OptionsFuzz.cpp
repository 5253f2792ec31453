// data.opt on any bytes: a file of the record's size is taken field by field
// and saves back to a record that loads the same; any other size changes
// nothing and says so once.
#include "FuzzSupport.h"

#include "options/Options.h"

#include <cstddef>
#include <cstdint>
#include <tuple>

using namespace korvane;
using namespace korvane::fuzz;

namespace {

auto Fields(const TOptions& o)
{
    return std::tie(o.m_IniFile, o.m_SchFile, o.m_Left, o.m_Top, o.m_Width, o.m_Height, o.m_WindowState,
                    o.m_MinimizeToTray);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path opt = WorkDir() / "data.opt";
    WriteFile(opt, bytes);

    TOptions loaded(opt.string());
    const TOptions defaults(opt.string());
    const Result<> load = loaded.LoadOptions();
    if (size != kOptionsRecordSize) {
        Check(load.Message() == "wrong data.opt file format", "a file of another size is refused with its message");
        Check(Fields(loaded) == Fields(defaults), "a refused file changes no option");
        return 0;
    }
    Check(load.Ok(), "a record of the right size loads without a message");
    Check(loaded.m_IniFile.size() <= kPathFieldSize && loaded.m_SchFile.size() <= kPathFieldSize,
          "a loaded path is at most its field");

    const auto record = EncodeOptions(loaded);
    TOptions again(opt.string());
    DecodeOptions(std::string_view(reinterpret_cast<const char*>(record.data()), record.size()), again);
    Check(Fields(again) == Fields(loaded), "saved options load back the same");
    return 0;
}
