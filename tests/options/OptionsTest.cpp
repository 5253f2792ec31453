/*
 * Tests how TOptions loads and saves its fixed 544-byte options record: the offset of each field,
 * the rules for wrong sizes and for empty and overlong paths, the window placement saved, and what
 * happens when the file is locked elsewhere or cannot be written. StoredRecord builds the expected
 * bytes by hand, and FieldsOf reads back the fields the record maps to. The OptionsTest fixture
 * gives each test a fresh temporary folder, a FakePrompter that records the messages shown, and a
 * TOptions pointed at data.opt in that folder. Loads and saves are driven through the helpers
 * LoadShowing and SaveShowing.
 */
#include "Child.h"
#include "FakePrompter.h"
#include "ShownOptions.h"
#include "MutexChild.h"
#include "TempDir.h"
#include "options/Options.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace korvane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct Fields {
    std::string iniFile, schFile;
    std::int32_t left, top, width, height;
    int windowState, minimizeToTray;
    bool operator==(const Fields&) const = default;
};

// Lets gtest print both sides of a failed Fields comparison.
std::ostream& operator<<(std::ostream& out, const Fields& f)
{
    return out << "{" << f.iniFile << ", " << f.schFile << ", " << f.left << ", " << f.top << ", " << f.width
               << ", " << f.height << ", " << f.windowState << ", " << f.minimizeToTray << "}";
}

Fields FieldsOf(const TOptions& o)
{
    return {o.m_IniFile, o.m_SchFile, o.m_Left, o.m_Top, o.m_Width, o.m_Height, o.m_WindowState, o.m_MinimizeToTray};
}

// The values StoredRecord encodes; -5 and 0x01020304 check sign and byte order.
const Fields kStored{"/srv/logger.ini", "/home/op/data.sch", -5, 0x01020304, 800, 600, 2, 0};

// A record written byte by byte at the file's offsets.
std::string StoredRecord(unsigned char reserved, unsigned char padding)
{
    // Layout: bytes 0-3 reserved, 4-263 the logger.ini path, 264-523 the schedule file path,
    // 524-539 left, top, width and height, 540 the window state, 541 minimize-to-tray, and 542-543
    // padding.
    std::string record(544, '\0');
    record.replace(0, 4, 4, static_cast<char>(reserved));
    record.replace(4, 15, "/srv/logger.ini");
    record.replace(20, 4, "junk"); // after the zero: undefined, ignored
    record.replace(264, 17, "/home/op/data.sch");
    // The four 32-bit placement fields are written least significant byte first, so they load as
    // kStored's -5, 0x01020304, 800 and 600.
    record.replace(524, 4, "\xFB\xFF\xFF\xFF");
    record.replace(528, 4, "\x04\x03\x02\x01");
    // The length 4 is passed because the literal holds zero bytes, at which construction from a
    // plain char pointer would stop.
    record.replace(532, 4, std::string("\x20\x03\0\0", 4));
    record.replace(536, 4, std::string("\x58\x02\0\0", 4));
    record[540] = 2;
    record[541] = 0;
    record.replace(542, 2, 2, static_cast<char>(padding));
    return record;
}

// Makes a folder whose path is exactly `bytes` long, under `base`.
fs::path FolderOfLength(const fs::path& base, std::size_t bytes)
{
    fs::path folder = base;
    // The caller must ask for more bytes than base already has, or the unsigned subtraction wraps.
    // Each 200-byte component costs 201 with its separator; for example, a 30-byte base and 251
    // bytes give needed 221, so one separator and 220 'e' reach 251 exactly.
    std::size_t needed = bytes - folder.string().size();
    // Components stay below NAME_MAX, and the last one has at least a byte.
    while (needed > 250) {
        folder /= std::string(200, 'd');
        needed -= 201;
    }
    folder /= std::string(needed - 1, 'e');
    fs::create_directories(folder);
    return folder;
}

class ScopedCurrentPath {
public:
    // Moves the process's current folder until the object is destroyed, so the default schedule
    // file, built from the current folder, can be steered; the old folder comes back even when an
    // assertion returns early.
    explicit ScopedCurrentPath(const fs::path& path) : m_Previous(fs::current_path()) { fs::current_path(path); }
    ~ScopedCurrentPath() { fs::current_path(m_Previous); }

private:
    fs::path m_Previous;
};

// The text of a path field of a saved record, up to its first zero.
std::string PathField(const std::string& record, std::size_t offset)
{
    // Path fields are 260 bytes; a field holding no zero is returned whole.
    const std::string field = record.substr(offset, 260);
    return field.substr(0, field.find('\0'));
}

class OptionsTest : public ::testing::Test {
protected:
    test::PrivateRuntimeDir runtime;
    test::TempDir dir;
    test::FakePrompter prompter;
    fs::path optFile = dir / "data.opt";
    TOptions options{optFile.string()};
};

} // namespace

TEST_F(OptionsTest, WithoutAFileTheDefaultsStandAndNothingIsShown)
{
    // The default schedule file lies in the current folder, and the default options file lies
    // beside the executable.
    const Fields defaults{"/etc/logger.ini", fs::current_path().string() + "/data.sch", 0, 0, 600, 460, 0, 1};
    EXPECT_EQ(FieldsOf(options), defaults);
    test::LoadShowing(options);
    EXPECT_EQ(FieldsOf(options), defaults);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(TOptions().OptFile(), fs::read_symlink("/proc/self/exe").parent_path().string() + "/data.opt");
}

TEST_F(OptionsTest, AFileOfAnyOtherSizeIsRefusedAndTheFieldsStay)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> errors;
    } const cases[] = {
        {"0 bytes", [&] { test::WriteFileBytes(optFile, ""); }, {"wrong data.opt file format."}},
        {"543 bytes", [&] { test::WriteFileBytes(optFile, StoredRecord(0, 0).substr(0, 543)); },
         {"wrong data.opt file format."}},
        {"545 bytes", [&] { test::WriteFileBytes(optFile, StoredRecord(0, 0) + "x"); },
         {"wrong data.opt file format."}},
        {"a folder", [&] { fs::create_directory(optFile); }, {}},
    };
    // In the folder case no message is expected at all.
    for (const auto& c : cases) {
        fs::remove_all(optFile);
        c.make();
        prompter.shown.clear();
        // Width is moved off its default so that a load which reset the fields would show.
        options.m_Width = 1234;
        const Fields before = FieldsOf(options);

        test::LoadShowing(options);
        EXPECT_EQ(FieldsOf(options), before) << c.what;
        EXPECT_EQ(prompter.Errors(), c.errors) << c.what;
        for (const auto& shown : prompter.shown)
            EXPECT_EQ(shown.caption, "") << c.what << ": shown before the title is set";
    }
}

TEST_F(OptionsTest, LoadTakesTheFieldsAtTheirOffsetsWhateverTheReservedBytesHold)
{
    // The reserved bytes take the filler and the padding takes its complement, so neither is read
    // as data.
    for (const unsigned char filler : {0x00, 0xFF, 0x5A}) {
        test::WriteFileBytes(optFile, StoredRecord(filler, static_cast<unsigned char>(~filler)));
        TOptions loaded(optFile.string());
        test::LoadShowing(loaded);
        EXPECT_EQ(FieldsOf(loaded), kStored) << int(filler);
    }
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(OptionsTest, SaveWritesTheRecordAtItsOffsets)
{
    test::WriteFileBytes(optFile, "a faulty file");
    options.m_IniFile = kStored.iniFile;
    options.m_SchFile = kStored.schFile;
    options.m_MinimizeToTray = 0;
    options.m_Left = -5;
    options.m_Top = 0x01020304;
    options.m_Width = 800;
    options.m_Height = 600;
    test::SaveShowing(options, {kWindowMaximized, 0, 0, 1920, 1080});

    EXPECT_TRUE(prompter.shown.empty());
    std::string expected = StoredRecord(0, 0);
    // A save writes zeros after a path's terminator where the hand-made record has junk, and it
    // replaces the faulty file whole.
    expected.replace(20, 4, 4, '\0');
    EXPECT_EQ(test::ReadFileBytes(optFile), expected);
}

TEST_F(OptionsTest, SaveKeepsTheLastNormalBoundsWhenMinimizedOrMaximized)
{
    struct Case {
        const char* what;
        WindowPlacement window;
        Fields stored; // placement part only
    } const cases[] = {
        {"normal", {kWindowNormal, 50, 60, 700, 500}, {"/i", "/s", 50, 60, 700, 500, 0, 1}},
        {"maximized", {kWindowMaximized, 0, 0, 1920, 1080}, {"/i", "/s", 10, 20, 300, 200, 2, 1}},
        {"minimized", {kWindowMinimized, -32000, -32000, 160, 28}, {"/i", "/s", 10, 20, 300, 200, 1, 1}},
        {"normal at the left edge", {kWindowNormal, 0, 0, 640, 480}, {"/i", "/s", 0, 0, 640, 480, 0, 1}},
    };
    // Maximized and minimized saves keep the normal bounds already held (10, 20, 300, 200) and
    // store state 2 or 1; only a normal window stores the bounds it is given, zeros included.
    for (const auto& c : cases) {
        options.m_IniFile = "/i";
        options.m_SchFile = "/s";
        options.m_Left = 10, options.m_Top = 20, options.m_Width = 300, options.m_Height = 200;
        test::SaveShowing(options, c.window);
        EXPECT_EQ(FieldsOf(options), c.stored) << c.what;

        TOptions loaded(optFile.string());
        test::LoadShowing(loaded);
        EXPECT_EQ(FieldsOf(loaded), c.stored) << c.what << " (from the file)";
    }
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(OptionsTest, APathFillingItsFieldIsKeptWholeAndALongerOneIsNeverCut)
{
    // 260 bytes fill the field, leaving no terminating zero.
    const std::string full(260, 'p');
    std::string record = StoredRecord(0, 0);
    record.replace(4, 260, full);
    test::WriteFileBytes(optFile, record);
    test::LoadShowing(options);
    EXPECT_EQ(options.m_IniFile, full);
    test::SaveShowing(options, {kWindowMaximized, 0, 0, 0, 0});
    EXPECT_EQ(test::ReadFileBytes(optFile).substr(4, 260), full);

    // One byte more is left out, not cut to another file's name; the rest is saved.
    options.m_SchFile = std::string(261, 's');
    test::SaveShowing(options, {kWindowNormal, 7, 8, 9, 10});
    ASSERT_EQ(prompter.Errors().size(), 1u);
    const std::string saved = test::ReadFileBytes(optFile);
    EXPECT_EQ(saved.substr(4, 260), full);
    // The 261-byte schedule path is written as an all-zero field, while the placement, here left
    // 7, is still saved.
    EXPECT_EQ(saved.substr(264, 260), std::string(260, '\0'));
    EXPECT_EQ(saved.substr(524, 4), std::string("\x07\0\0\0", 4));

    struct Case {
        std::string path;
        bool fits;
    } const cases[] = {
        {"", true},
        {std::string(259, 'a'), true},
        {std::string(260, 'a'), false},
        {std::string("/tmp/a\0b", 8), false},
    };
    // An embedded zero makes a path not fit, since the field is read back only up to its first
    // zero.
    for (const auto& c : cases)
        EXPECT_EQ(FitsPathField(c.path), c.fits) << c.path.size();
}

TEST_F(OptionsTest, AMutexHeldElsewhereStopsLoadAndSaveButNotThePlacementUpdate)
{
    test::WriteFileBytes(optFile, StoredRecord(0, 0));
    test::MutexChild other("Korvane::m_hOptFileAccess");
    ASSERT_EQ(other.Wait(0ms), "Acquired");
    // Load and save give up after 50 ms instead of waiting on the mutex the child holds.
    ScopedMutexTimeout shortWait(50ms);

    const Fields before = FieldsOf(options);
    test::LoadShowing(options);
    EXPECT_EQ(FieldsOf(options), before);

    // The placement still lands in the fields, but the file stays as it was; the load and the save
    // each show one error.
    test::SaveShowing(options, {kWindowNormal, 1, 2, 3, 4});
    EXPECT_EQ(options.m_Left, 1);
    EXPECT_EQ(options.m_Height, 4);
    EXPECT_EQ(test::ReadFileBytes(optFile), StoredRecord(0, 0));

    EXPECT_EQ(prompter.Errors(), (std::vector<std::string>{"error open data.opt file.", "error open data.opt file."}));
}

TEST_F(OptionsTest, SaveFailuresKeepTheOldFile)
{
    options.SetOptFile((dir / "missing" / "data.opt").string());
    // The missing folder is not created, so the save fails at creating the file.
    test::SaveShowing(options, {});
    EXPECT_EQ(prompter.Errors(), std::vector<std::string>{"error creating file: data.opt."});
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // A file size limit makes the write fail as a full disk would.
    options.SetOptFile(optFile.string());
    test::WriteFileBytes(optFile, StoredRecord(0, 0));
    // A 100-byte size limit lies below the 544 bytes of the record, so the child's write fails.
    // The parent then finds the old record and, by the count of one entry, no temporary file left.
    const test::ChildResult run = test::RunChild(
        [&] {
            test::FakePrompter childPrompter;
            test::SaveShowing(options, {});
            return childPrompter.Errors() == std::vector<std::string>{"error writting data file: data.opt."} ? 0 : 1;
        },
        {.fileSizeLimit = 100});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::ReadFileBytes(optFile), StoredRecord(0, 0));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// Started in a deep current folder, the default schedule file does not fit
// its field: it is left out, the user is told once, everything else is
// saved, and the next start in that folder finds the same schedule file.
TEST_F(OptionsTest, ADefaultScheduleFileTooLongForItsFieldDoesNotStopTheSave)
{
    struct Case {
        std::size_t folderBytes;
        bool kept;
    } const cases[] = {{251, true}, {252, false}, {600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folderBytes);
        ASSERT_LT(dir.Path().string().size() + 5, c.folderBytes);
        const fs::path folder = FolderOfLength(dir / std::to_string(c.folderBytes), c.folderBytes);
        const ScopedCurrentPath here(folder);
        fs::remove(optFile);
        prompter.shown.clear();

        TOptions first(optFile.string());
        const std::string schDefault = first.m_SchFile;
        ASSERT_EQ(schDefault.size(), c.folderBytes + 9);
        first.m_IniFile = "/srv/logger.ini"; // chosen by Browse
        test::SaveShowing(first, {kWindowNormal, 11, 12, 640, 480});
        // Two saves check that the message is not repeated; the second placement is the one
        // stored.
        test::SaveShowing(first, {kWindowNormal, 21, 22, 700, 500});

        const std::string saved = test::ReadFileBytes(optFile);
        ASSERT_EQ(saved.size(), 544u);
        EXPECT_EQ(PathField(saved, 4), "/srv/logger.ini");
        EXPECT_EQ(PathField(saved, 264), c.kept ? schDefault : "");
        if (c.kept) {
            EXPECT_TRUE(prompter.shown.empty());
        } else {
            ASSERT_EQ(prompter.Errors().size(), 1u) << "told once, not at every save";
            const std::string told = prompter.Errors()[0];
            for (const char* part : {"schedule file", "260 bytes", "data.opt", "data.sch", "current folder"})
                EXPECT_NE(told.find(part), std::string::npos) << part << " in: " << told;
        }

        prompter.shown.clear();
        TOptions next(optFile.string());
        test::LoadShowing(next);
        // The empty schedule field loads as the default, which in the same folder is the path
        // first used.
        EXPECT_EQ(FieldsOf(next), (Fields{"/srv/logger.ini", schDefault, 21, 22, 700, 500, 0, 1}));
        EXPECT_TRUE(prompter.shown.empty());
    }
}

TEST_F(OptionsTest, ALoggerIniPathTooLongForItsFieldIsLeftOutAndToldOnce)
{
    // 301 bytes cannot fit the 260-byte field.
    options.m_IniFile = "/" + std::string(300, 'i');
    options.m_SchFile = "/home/op/data.sch";
    test::SaveShowing(options, {kWindowNormal, 1, 2, 3, 4});
    test::SaveShowing(options, {kWindowNormal, 1, 2, 3, 4});

    const std::string saved = test::ReadFileBytes(optFile);
    EXPECT_EQ(PathField(saved, 4), "");
    EXPECT_EQ(PathField(saved, 264), "/home/op/data.sch");
    ASSERT_EQ(prompter.Errors().size(), 1u);
    EXPECT_NE(prompter.Errors()[0].find("the next start uses /etc/logger.ini"), std::string::npos)
        << prompter.Errors()[0];

    TOptions next(optFile.string());
    test::LoadShowing(next);
    // The left-out field is empty in the file and so loads as the default.
    EXPECT_EQ(next.m_IniFile, "/etc/logger.ini");
}

TEST_F(OptionsTest, AnEmptyPathFieldLoadsAsTheDefault)
{
    const Fields defaults = FieldsOf(options);
    struct Case {
        const char* what;
        bool iniEmpty, schEmpty;
    } const cases[] = {{"logger.ini", true, false}, {"schedule file", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        std::string record = StoredRecord(0, 0);
        if (c.iniEmpty)
            record.replace(4, 260, 260, '\0');
        if (c.schEmpty)
            record[264] = '\0'; // bytes after the first zero are undefined
        test::WriteFileBytes(optFile, record);
        TOptions loaded(optFile.string());
        test::LoadShowing(loaded);

        // Only the emptied fields fall back to defaults; the others keep kStored's values.
        Fields expected = kStored;
        if (c.iniEmpty)
            expected.iniFile = defaults.iniFile;
        if (c.schEmpty)
            expected.schFile = defaults.schFile;
        EXPECT_EQ(FieldsOf(loaded), expected) << c.what;
    }
    EXPECT_TRUE(prompter.shown.empty());
}
