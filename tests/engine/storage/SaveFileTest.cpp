/*
 * Checks a typed key-value store kept in one JSON file: plain values, records and dates, damaged
 * files, batches of changes and grants that may be applied once. The usual path is to change a
 * store, open a second one on the same path and compare what it reads. A change shows in memory at
 * once and reaches the disk later through a file writer, so a test calls Flush where it has to
 * know that the write is over. Writers that fail, count or delay make the time between the two
 * visible.
 */
#include "engine/storage/SaveFile.h"

#include "FileText.h"

#include "engine/core/Engine.h"
#include "engine/time/Clock.h"
#include "engine/core/Log.h"
#include "engine/storage/BackgroundWriter.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Storage.h"
#include "support/CountingWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::test_files::ReadFile;
using engine::test_files::WriteFile;

// A sample record with a number and a list, stored under one key as a JSON object.
struct Progress {
  int level = 0;
  std::vector<int> stars;
};
// Generates the to_json and from_json functions that nlohmann finds by the type's namespace, so
// this line must stay in the same namespace as the struct. The generated reader throws when a
// member is missing or has the wrong type.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Progress, level, stars)

class SaveFileTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "save.json"; }
  // Writes a save file by hand with the given "values" object.
  void WriteValues(const std::string& values) {
    // The argument is pasted in as raw text, so it must itself be valid JSON; the header around it
    // is what makes the file acceptable as a save file.
    WriteFile(file(), R"({"format": "zurazor-save", "version": 1, "values": )" + values + "}");
  }

  ScopedTemporaryFolder dir_;
  ScopedLogCapture log_;
};

TEST_F(SaveFileTest, ValuesRoundTripAcrossReopen) {
  {
    SaveFile save(file());
    EXPECT_EQ(save.loadStatus(), AtomicFile::LoadStatus::Missing);
    EXPECT_TRUE(save.SetInt("currencyCoin", -120));
    // 0.1 has no exact binary form, and the read below compares with plain equality, so the number
    // must come back from its text as the very same float.
    EXPECT_TRUE(save.SetFloat("volume", 0.1f));
    EXPECT_TRUE(save.SetBool("GarageUnlocked", true));
    EXPECT_TRUE(save.SetString("DialySpinTime", "READY"));
    EXPECT_TRUE(save.SetString("name", "خیابان ۱۲"));
    // The braces build an array holding one object, which is why the read below takes element 0
    // and then "id".
    EXPECT_TRUE(save.SetJson("MenuTutorial", nlohmann::json::array({{{"id", 1}, {"done", true}}})));
    EXPECT_TRUE(save.SetRecord("GAME-PROGRESS", Progress{12, {3, 2, 1}}));
    EXPECT_TRUE(save.SetInt("currencyCoin", 250));  // overwrite
  }
  SaveFile save(file());
  EXPECT_EQ(save.loadStatus(), AtomicFile::LoadStatus::Loaded);
  // The later of the two writes to this key wins.
  EXPECT_EQ(save.GetInt("currencyCoin").value, 250);
  EXPECT_TRUE(save.GetInt("currencyCoin").ok());
  EXPECT_EQ(save.GetFloat("volume").value, 0.1f);
  EXPECT_TRUE(save.GetBool("GarageUnlocked").value);
  EXPECT_EQ(save.GetString("DialySpinTime").value, "READY");
  EXPECT_EQ(save.GetString("name").value, "خیابان ۱۲");
  EXPECT_EQ(save.GetJson("MenuTutorial").value[0]["id"], 1);
  SaveRead<Progress> progress = save.GetRecord<Progress>("GAME-PROGRESS");
  ASSERT_TRUE(progress.ok());
  EXPECT_EQ(progress.value.level, 12);
  EXPECT_EQ(progress.value.stars, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(save.TypeOf("volume"), SaveValueType::Float);
  // Eight values were set but currencyCoin twice, which leaves seven keys.
  EXPECT_EQ(save.Keys().size(), 7u);
  EXPECT_EQ(log_->Count(LogLevel::Error), 0u);

  // The file is private to the player.
  struct stat st{};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // The mask drops the file type bits and leaves read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Three failures are kept apart: Missing means no entry, WrongType a sound entry of another type,
// and Unreadable an entry whose tag or value makes no sense.
TEST_F(SaveFileTest, MissingWrongTypeAndUnreadableAreToldApart) {
  // An entry holds a type tag beside its value, and each bad one here breaks that form in a
  // different way. tooBig holds 3000000000, above the int maximum of 2147483647.
  WriteValues(R"({
    "coins": {"type": "int", "value": 5},
    "text": {"type": "string", "value": "x"},
    "notANumber": {"type": "int", "value": "abc"},
    "tooBig": {"type": "int", "value": 3000000000},
    "fraction": {"type": "int", "value": 2.5},
    "unknownTag": {"type": "long", "value": 5},
    "noTag": 5,
    "badBool": {"type": "bool", "value": 1},
    "badRecord": {"type": "json", "value": {"level": "twelve"}},
    "badDate": {"type": "string", "value": "yesterday"},
    "noDate": {"type": "string", "value": ""}
  })");
  SaveFile save(file());
  ASSERT_EQ(save.loadStatus(), AtomicFile::LoadStatus::Loaded);

  // The reads run while the table is being filled; the loop below only compares statuses and names
  // the row that failed.
  struct Case {
    const char* what;
    SaveStatus got;
    SaveStatus expected;
  };
  // Dates are stored under the string tag. Asking for a date from an int is therefore WrongType,
  // while a string that does not parse as a date, the empty one included, is Unreadable.
  const Case cases[] = {
      {"int", save.GetInt("coins").status, SaveStatus::Ok},
      {"missing int", save.GetInt("nothing").status, SaveStatus::Missing},
      {"int as string", save.GetString("coins").status, SaveStatus::WrongType},
      {"int as float", save.GetFloat("coins").status, SaveStatus::WrongType},
      {"int as record", save.GetJson("coins").status, SaveStatus::WrongType},
      {"string as int", save.GetInt("text").status, SaveStatus::WrongType},
      {"string as bool", save.GetBool("text").status, SaveStatus::WrongType},
      {"int tag holding text", save.GetInt("notANumber").status, SaveStatus::Unreadable},
      {"int beyond int", save.GetInt("tooBig").status, SaveStatus::Unreadable},
      {"int tag holding a fraction", save.GetInt("fraction").status, SaveStatus::Unreadable},
      {"unknown tag", save.GetInt("unknownTag").status, SaveStatus::Unreadable},
      {"entry without tag", save.GetInt("noTag").status, SaveStatus::Unreadable},
      {"bool tag holding a number", save.GetBool("badBool").status, SaveStatus::Unreadable},
      {"record of the wrong shape", save.GetRecord<Progress>("badRecord").status, SaveStatus::Unreadable},
      {"date text that is no date", save.GetDate("badDate").status, SaveStatus::Unreadable},
      {"empty date text", save.GetDate("noDate").status, SaveStatus::Unreadable},
      {"date of an int", save.GetDate("coins").status, SaveStatus::WrongType},
      {"missing date", save.GetDate("nothing").status, SaveStatus::Missing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected) << c.what << ": got " << ToString(c.got);
  }
  // An entry that cannot be read still counts as present; it just has no type to report.
  EXPECT_TRUE(save.HasKey("noTag"));
  EXPECT_FALSE(save.TypeOf("noTag").has_value());
  // valueOr gives the fallback for a read that did not succeed.
  EXPECT_EQ(save.GetInt("notANumber").valueOr(-1), -1);

  // Entries this program cannot read are kept as they are when something else is saved.
  ASSERT_TRUE(save.SetInt("other", 1));
  // The reopened store must still find the odd entries, which shows that saving "other" wrote them
  // back and did not drop them.
  SaveFile again(file());
  EXPECT_EQ(again.GetInt("notANumber").status, SaveStatus::Unreadable);
  EXPECT_EQ(again.GetString("badDate").value, "yesterday");
}

TEST_F(SaveFileTest, StaleTemporaryFileFromACrashIsIgnoredAndRemoved) {
  {
    SaveFile save(file());
    ASSERT_TRUE(save.SetInt("currencyCoin", 40));
    ASSERT_TRUE(save.SetString("DialySpinTime", "READY"));
  }
  // A crash in the middle of the next write left a half-written temporary file.
  const fs::path temporary = AtomicFile::TemporaryPathFor(file());
  // The text stops inside a key, so it could not be loaded even if it were mistaken for the save
  // file.
  WriteFile(temporary, R"({"format": "zurazor-save", "values": {"currencyCoin": {"ty)");

  SaveFile save(file());
  EXPECT_EQ(save.loadStatus(), AtomicFile::LoadStatus::Loaded);
  EXPECT_EQ(save.GetInt("currencyCoin").value, 40);
  EXPECT_EQ(save.GetString("DialySpinTime").value, "READY");
  EXPECT_FALSE(fs::exists(temporary));
  // Saving must still work after the leftover was cleared away.
  ASSERT_TRUE(save.SetInt("currencyCoin", 41));
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_EQ(SaveFile(file()).GetInt("currencyCoin").value, 41);
}

TEST_F(SaveFileTest, UnusableFileIsMovedAsideReportedAndNeverOverwritten) {
  // Each text is unusable for its own reason: not JSON, empty, not an object, the format name of
  // another store, "values" not being an object, nesting 200000 deep, and a number beyond the
  // range of a double, which ends near 1.8e308.
  const std::string contents[] = {
      "garbage{",
      "",
      "[1, 2]",
      R"({"format": "zurazor-preferences", "version": 1, "values": {}})",
      R"({"format": "zurazor-save", "version": 1, "values": 3})",
      // Writing a document this deep back out would overflow the stack at every start.
      R"({"format": "zurazor-save", "version": 1, "values": {"x": )" + std::string(200000, '[') +
          std::string(200000, ']') + "}}",
      R"({"format": "zurazor-save", "version": 1, "values": {"currencyCoin": 1e400}})",
  };
  // The copy's name carries the time, so the clock is fixed to make that name known in advance.
  ScopedManualClock clock(DateTime::Utc(2026, 3, 14, 10, 15, 0));
  const fs::path aside = dir_.path() / "save.json.corrupt-20260314T101500Z";
  for (const std::string& text : contents) {
    // Cut to 80 characters because the deeply nested text is over 400000 long.
    SCOPED_TRACE(text.substr(0, 80));
    // The clock stands still, so without this the second round would find the name taken and get a
    // numbered one.
    fs::remove(aside);
    log_.sink().Clear();
    WriteFile(file(), text);

    SaveFile save(file());
    EXPECT_EQ(save.loadStatus(), AtomicFile::LoadStatus::MovedAside);
    EXPECT_TRUE(save.Keys().empty());
    EXPECT_TRUE(log_->Contains(LogLevel::Error, "corrupt-20260314T101500Z"));
    ASSERT_TRUE(fs::exists(aside));
    // The copy must match byte for byte, so that a damaged save can still be examined or repaired
    // by hand.
    EXPECT_EQ(ReadFile(aside), text);

    // The store goes on empty; the copy stays as it was.
    ASSERT_TRUE(save.SetInt("currencyCoin", 1));
    EXPECT_EQ(ReadFile(aside), text);
    EXPECT_EQ(SaveFile(file()).GetInt("currencyCoin").value, 1);
  }

  // A second bad file in the same second gets its own name.
  WriteFile(file(), "second");
  SaveFile second(file());
  // The copy from the loop's last round is still there under the plain name, so this one gets the
  // suffix -2.
  EXPECT_EQ(ReadFile(aside.string() + "-2"), "second");
}

TEST_F(SaveFileTest, FileThatCannotBeMovedAsideIsLeftAloneAndWritesFail) {
  ScopedManualClock clock(DateTime::Utc(2026, 3, 14, 10, 15, 0));
  const std::string aside = (dir_.path() / "save.json.corrupt-20260314T101500Z").string();
  // This file and the loop below take 100 names, the plain one and -2 to -100, after which the
  // store gives up looking for a free one.
  WriteFile(aside, "old");
  for (int i = 2; i <= 100; ++i) WriteFile(aside + "-" + std::to_string(i), "old");
  WriteFile(file(), "garbage{");

  SaveFile save(file());
  // A blocked store refuses changes outright. The file that could not be moved may be the player's
  // only copy, so nothing may replace it.
  EXPECT_EQ(save.loadStatus(), AtomicFile::LoadStatus::Blocked);
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "could not be moved aside"));
  EXPECT_FALSE(save.SetInt("currencyCoin", 1));
  // The refused change is not kept in memory either, unlike one whose write merely failed.
  EXPECT_FALSE(save.HasKey("currencyCoin"));
  EXPECT_FALSE(save.DeleteAll());
  EXPECT_EQ(ReadFile(file()), "garbage{");
}

// A write the disk refuses (a full disk) is no refusal of the change: memory keeps it, later
// changes build on it, the acknowledgements wait, and the newest contents land once the disk takes
// them again. What is refused at once (a number that is not finite, a text that is not UTF-8)
// changes nothing, in memory or on disk.
TEST_F(SaveFileTest, AFailedWriteKeepsTheChangesAndTheAcknowledgementsWaitUntilTheyLand) {
  // Passes writes on until told to fail, so the store can first put a good file on disk.
  auto writer = std::make_shared<FaultyFileWriter>();
  SaveFile save(file(), writer);
  ASSERT_TRUE(save.SetInt("currencyCoin", 5));
  ASSERT_TRUE(save.SetString("ENERGY-RESET-TIME", ""));
  ASSERT_TRUE(save.Flush());
  // Taken after a successful Flush, this is the state the file must keep for as long as the writer
  // fails.
  const std::string onDisk = ReadFile(file());

  writer->SetFailing(true);
  log_.sink().Clear();
  std::vector<std::string> acknowledged;
  // The answer is true because the change was accepted into memory; the failing disk shows in
  // Flush and in the held-back actions.
  EXPECT_TRUE(save.SetInt("currencyCoin", 9));
  EXPECT_TRUE(save.DeleteKey("ENERGY-RESET-TIME"));
  save.WhenOnDisk([&] { acknowledged.push_back("set"); });
  {
    SaveFile::Batch batch(save);
    save.SetInt("currencyEnergy", 3);
    // Of the two actions in this batch, this one follows the commit in memory and runs even though
    // the disk fails; the next one waits for the write.
    save.AfterCommit([&] { acknowledged.push_back("shown at once"); });
    save.WhenOnDisk([&] { acknowledged.push_back("batch"); });
    EXPECT_TRUE(batch.Commit());
  }
  // The grant counts as applied once it is in memory. Its key holds a token that must not appear
  // in the log, which is checked below.
  EXPECT_EQ(save.Grant("purchase:secret-token", [&] { return save.SetInt("currencyCoin", 10); }),
            SaveFile::GrantResult::Applied);
  // Flush answers false rather than waiting for as long as the writer keeps failing.
  EXPECT_FALSE(save.Flush());
  EXPECT_EQ(acknowledged, (std::vector<std::string>{"shown at once"}));
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "save file: could not write"));
  for (const LogLine& line : log_->lines()) EXPECT_EQ(line.text.find("secret-token"), std::string::npos) << line.text;
  EXPECT_EQ(save.GetInt("currencyCoin").value, 10);
  EXPECT_EQ(save.GetInt("currencyEnergy").value, 3);
  EXPECT_FALSE(save.HasKey("ENERGY-RESET-TIME"));
  // Memory has moved on to 10 coins while the file still holds the contents from before the
  // failure.
  EXPECT_EQ(ReadFile(file()), onDisk);

  // Values that cannot be stored at all are refused at once, whatever the writer.
  writer->SetFailing(false);
  EXPECT_FALSE(save.SetFloat("volume", std::nanf("")));
  // The bytes FF and FE cannot occur in UTF-8. The next line tries a key instead: C3 begins a
  // two-byte character whose second byte is absent.
  EXPECT_FALSE(save.SetString("name", "\xff\xfe"));
  EXPECT_FALSE(save.SetInt("\xc3", 1));
  EXPECT_FALSE(save.HasKey("volume"));
  EXPECT_FALSE(save.HasKey("name"));

  EXPECT_TRUE(save.Flush());
  // The held-back actions run in the order they were registered, and the one that had already run
  // is not repeated.
  EXPECT_EQ(acknowledged, (std::vector<std::string>{"shown at once", "set", "batch"}));
  SaveFile reopened(file());
  EXPECT_EQ(reopened.GetInt("currencyCoin").value, 10);
  EXPECT_EQ(reopened.GetInt("currencyEnergy").value, 3);
  EXPECT_FALSE(reopened.HasKey("ENERGY-RESET-TIME"));
  EXPECT_TRUE(reopened.IsApplied("purchase:secret-token"));
  // The three keys are currencyCoin, currencyEnergy and the list of applied grants; the deleted
  // one is gone.
  EXPECT_EQ(reopened.Keys().size(), 3u);
}

// The frame hands the file over and goes on; the engine's pump runs what waited for the disk.
TEST_F(SaveFileTest, ChangesAreWrittenOffTheFrameAndAcknowledgedOnceOnDisk) {
  SaveFile save(file());
  bool acknowledged = false;
  save.WhenOnDisk([&] { acknowledged = true; });
  EXPECT_TRUE(acknowledged);  // nothing waited: at once
  acknowledged = false;
  // None of these changes waits for the disk; the last one leaves the value at 49.
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(save.SetInt("currencyCoin", i));
  // The action opens a second store on the same file, so it turns true only if the newest value
  // can be read from there.
  save.WhenOnDisk([&] { acknowledged = SaveFile(file()).GetInt("currencyCoin").value == 49; });
  // The limit of 1000 rounds makes a lost acknowledgement fail the test after a few seconds rather
  // than hang it.
  for (int frame = 0; frame < 1000 && !acknowledged; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Runs the actions whose writes have landed, on this thread, as the engine would once a frame.
    BackgroundWriter::Get().Pump();
  }
  EXPECT_TRUE(acknowledged);
}

// A far-off time zone and another locale for the lifetime of the object.
class ScopedZoneAndLocale {
 public:
  // Called with null, setlocale just reports the current locale. The name is copied into a string
  // because a later setlocale call may overwrite the buffer it returned.
  ScopedZoneAndLocale() : locale_(std::setlocale(LC_ALL, nullptr)) {
    // Copied for the same reason: the setenv call below may invalidate the pointer.
    if (const char* tz = std::getenv("TZ")) tz_ = tz;
    ::setenv("TZ", "Pacific/Chatham", 1);
    ::tzset();
    // Takes the first locale installed on this machine. If none is, the locale stays as it was and
    // the test still covers the time zone.
    for (const char* name : {"fa_IR.UTF-8", "de_DE.UTF-8", "C.UTF-8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) break;
    }
  }
  // Puts both settings back. tzset has to follow the change to TZ, since that is what makes the C
  // library read the variable again.
  ~ScopedZoneAndLocale() {
    std::setlocale(LC_ALL, locale_.c_str());
    if (tz_) {
      ::setenv("TZ", tz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string locale_;
  // Empty when TZ was not set at all, in which case it is unset again rather than set to an empty
  // text.
  std::optional<std::string> tz_;
};

// Holds a number both directly and inside a list, so that a bad one can be placed at either depth.
struct Tuning {
  float speed = 1;
  std::vector<double> curve;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Tuning, speed, curve)

TEST_F(SaveFileTest, RecordsHoldingANumberThatIsNotFiniteAreRefusedAndNothingChanges) {
  // JSON has no way to write infinity or NaN, and nlohmann writes them as null, so a stored one
  // would come back as something else.
  const double inf = std::numeric_limits<double>::infinity();
  SaveFile save(file());
  ASSERT_TRUE(save.SetRecord("Tuning", Tuning{2, {0.5, 1}}));
  const std::string onDisk = ReadFile(file());
  // The bad number sits at the top, in a list inside an object, in an object inside a list, and
  // three lists deep, so the check has to walk the whole value.
  const nlohmann::json refused[] = {
      std::nan(""),
      {{"stars", {1, 2, inf}}},
      {{"levels", {{{"score", -inf}}}}},
      nlohmann::json::array({nlohmann::json::array({nlohmann::json::array({std::nan("")})})}),
  };
  for (const nlohmann::json& value : refused) EXPECT_FALSE(save.SetJson("Tuning", value)) << value.dump();
  // Records take the same check after being turned into JSON, for the float member here and for
  // the list on the next line.
  EXPECT_FALSE(save.SetRecord("Tuning", Tuning{std::nanf(""), {}}));
  EXPECT_FALSE(save.SetRecord("Tuning", Tuning{1, {inf}}));
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "not finite"));

  // Memory and disk still agree, also after a restart.
  EXPECT_EQ(ReadFile(file()), onDisk);
  SaveFile reopened(file());
  // The open store shows what is in memory and the reopened one what is on disk; both must still
  // hold the first record.
  for (const SaveFile* s : {&save, &reopened}) {
    SaveRead<Tuning> tuning = s->GetRecord<Tuning>("Tuning");
    ASSERT_TRUE(tuning.ok());
    EXPECT_EQ(tuning.value.speed, 2);
    EXPECT_EQ(tuning.value.curve, (std::vector<double>{0.5, 1}));
  }
  // The rule is about finite numbers, not size: 1e300 fits in a double, and negative zero is
  // finite as well.
  EXPECT_TRUE(save.SetJson("Tuning", {{"speed", 3.5}, {"curve", {1e300, -0.0}}}));  // large is fine
}

TEST_F(SaveFileTest, DatesRoundTripWhateverTheTimeZoneAndLocale) {
  // Set before the dates are made and written, so a hidden use of the local zone or locale would
  // change the texts below.
  ScopedZoneAndLocale zone;

  const DateTime utc = DateTime::Utc(2026, 12, 27, 15, 14, 18);
  // The offset is in minutes: 210 is +03:30, so 18:44:18 here is the same moment as 15:14:18 UTC,
  // plus 250 milliseconds.
  const DateTime local = DateTime::Local(210, 2026, 12, 27, 18, 44, 18).AddMilliseconds(250);
  // An offset west of Greenwich, -300 minutes, checks the sign in the text: -05:00.
  const DateTime west = DateTime::Local(-300, 2027, 1, 1, 0, 0, 0);
  {
    SaveFile save(file());
    ASSERT_TRUE(save.SetDate("ENERGY-RESET-TIME", utc));
    ASSERT_TRUE(save.SetDate("local", local));
    ASSERT_TRUE(save.SetDate("west", west));
  }
  SaveFile save(file());
  // The stored texts are fixed exactly: Z for UTC, otherwise the signed offset, and a fraction
  // when there are milliseconds to keep.
  EXPECT_EQ(save.GetString("ENERGY-RESET-TIME").value, "2026-12-27T15:14:18Z");
  EXPECT_EQ(save.GetString("local").value, "2026-12-27T18:44:18.250+03:30");
  EXPECT_EQ(save.GetString("west").value, "2027-01-01T00:00:00-05:00");

  struct Case {
    const char* key;
    DateTime expected;
  };
  for (const Case& c : {Case{"ENERGY-RESET-TIME", utc}, Case{"local", local}, Case{"west", west}}) {
    SaveRead<DateTime> read = save.GetDate(c.key);
    ASSERT_TRUE(read.ok()) << c.key;
    // The moment alone is not enough, because two dates can name the same instant with different
    // offsets; the offset and the UTC mark are compared too.
    EXPECT_EQ(read.value.unixMilliseconds(), c.expected.unixMilliseconds()) << c.key;
    EXPECT_EQ(read.value.offsetMinutes(), c.expected.offsetMinutes()) << c.key;
    EXPECT_EQ(read.value.isUtc(), c.expected.isUtc()) << c.key;
  }
}

TEST_F(SaveFileTest, DeleteKeyAndDeleteAllReachTheDisk) {
  SaveFile save(file());
  ASSERT_TRUE(save.SetInt("QUEST-DONE", 3));
  ASSERT_TRUE(save.SetBool("QUEST-PANEL-STATE", true));
  ASSERT_TRUE(save.SetString("stage-1", "{}"));

  EXPECT_TRUE(save.DeleteKey("stage-1"));
  // Deleting an absent key succeeds, as the wanted state already holds.
  EXPECT_TRUE(save.DeleteKey("never-there"));
  EXPECT_FALSE(save.HasKey("stage-1"));
  // The first store is still open and no Flush was called, yet a store opened now must already see
  // the deletion.
  EXPECT_FALSE(SaveFile(file()).HasKey("stage-1"));
  EXPECT_TRUE(SaveFile(file()).HasKey("QUEST-DONE"));

  EXPECT_TRUE(save.DeleteAll());
  EXPECT_TRUE(save.Keys().empty());
  SaveFile reopened(file());
  // Deleting everything leaves a valid file without entries, so the status is Loaded and not
  // Missing.
  EXPECT_EQ(reopened.loadStatus(), AtomicFile::LoadStatus::Loaded);
  EXPECT_TRUE(reopened.Keys().empty());
  EXPECT_EQ(reopened.GetInt("QUEST-DONE").status, SaveStatus::Missing);
}

TEST_F(SaveFileTest, DefaultFileLivesInThePrivateDataFolder) {
  // Must come before DefaultPath is asked for, so that the path lies under the temporary root.
  ScopedPaths paths;
  SaveFile save(SaveFile::DefaultPath());
  EXPECT_EQ(save.path(), paths.root() / "data" / "save.json");
  ASSERT_TRUE(save.SetInt("currencyCoin", 1));
  // The folder is looked at directly below, so the write that needs it has to be over first.
  ASSERT_TRUE(save.Flush());
  struct stat st{};
  ASSERT_EQ(::stat((paths.root() / "data").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace engine

TEST(Storage, RunWideStoresLiveInTheUsersFoldersAndReopenFromDisk) {
  // Gives the shared stores a root of their own for this test, which the path check below relies
  // on.
  engine::ScopedStorage storage;
  ASSERT_TRUE(engine::Storage::Save().SetInt("currencyCoin", 30));
  ASSERT_TRUE(engine::Storage::Prefs().SetInt("MusicOff", 1));
  // Finding the root at position 0 means that the path starts with it.
  EXPECT_EQ(engine::Storage::Save().path().string().rfind(storage.root().string(), 0), 0u);
  // Values read after this come from the files and not from what the stores held in memory.
  storage.Reopen();
  EXPECT_EQ(engine::Storage::Save().GetInt("currencyCoin").valueOr(0), 30);
  EXPECT_EQ(engine::Storage::Prefs().GetInt("MusicOff"), 1);
}

namespace engine {
namespace {

namespace fs = std::filesystem;
using engine::test_files::ReadFile;

// ---------------------------------------------------------------- change sets and grants

using testsupport::CountingWriter;

// Adds to the fixture a store whose writes are counted, so tests can tell one write from several.
class SaveBatchTest : public SaveFileTest {
 protected:
  // Members are built in the order they are declared, so writer_ must stay above save_, which
  // receives it here. file() can already be used because the base class, with its folder, is built
  // first.
  SaveBatchTest() : save_(file(), writer_) {}

  std::shared_ptr<CountingWriter> writer_ = std::make_shared<CountingWriter>();
  SaveFile save_;
};

TEST_F(SaveBatchTest, ABatchIsOneWriteAndItsChangesReadBackBeforeIt) {
  ASSERT_TRUE(save_.SetInt("currencyCoin", 100));
  ASSERT_TRUE(save_.SetBool("old", true));
  ASSERT_TRUE(save_.Flush());
  // Forgets the writes made by the preparation, so that the count below belongs to the batch.
  writer_->writes = 0;
  {
    SaveFile::Batch batch(save_);
    EXPECT_TRUE(save_.inBatch());
    EXPECT_TRUE(save_.SetInt("currencyCoin", 150));
    EXPECT_EQ(save_.GetInt("currencyCoin").value, 150);  // staged, seen by later reads
    EXPECT_TRUE(save_.SetString("token", "paid"));
    EXPECT_TRUE(save_.DeleteKey("old"));
    // Three changes were staged, yet the writer has been given nothing while the batch is open.
    EXPECT_EQ(writer_->writes, 0);
    EXPECT_TRUE(batch.Commit());
    EXPECT_FALSE(batch.Commit());  // once only
  }
  EXPECT_FALSE(save_.inBatch());
  ASSERT_TRUE(save_.Flush());
  EXPECT_EQ(writer_->writes, 1);
  SaveFile reopened(file());
  EXPECT_EQ(reopened.GetInt("currencyCoin").value, 150);
  EXPECT_EQ(reopened.GetString("token").value, "paid");
  EXPECT_FALSE(reopened.HasKey("old"));

  // A batch that changed nothing writes nothing.
  SaveFile::Batch empty(save_);
  // Committing without changes succeeds, and the count below stays at 1.
  EXPECT_TRUE(empty.Commit());
  ASSERT_TRUE(save_.Flush());
  EXPECT_EQ(writer_->writes, 1);
}

// Every way a batch can be refused leaves memory and disk as they were before it.
TEST_F(SaveBatchTest, ABatchThatDoesNotLandChangesNothing) {
  struct Case {
    const char* name;
    std::function<bool(SaveFile&, CountingWriter&)> run;  // answers what Commit answered
  };
  const std::vector<Case> cases = {
      {"no Commit",
       [](SaveFile& save, CountingWriter&) {
         SaveFile::Batch batch(save);
         save.SetInt("currencyCoin", 1);
         // Even emptying the store is staged like other changes and taken back when the batch
         // ends.
         save.DeleteAll();
         return false;
       }},
      {"Cancel",
       [](SaveFile& save, CountingWriter&) {
         SaveFile::Batch batch(save);
         save.SetBool("added", true);
         batch.Cancel();
         return batch.Commit();
       }},
      {"a refused change",
       [](SaveFile& save, CountingWriter&) {
         SaveFile::Batch batch(save);
         save.SetInt("currencyCoin", 1);
         // One refused change spoils the batch: Commit must fail although the coin change before
         // it was fine.
         EXPECT_FALSE(save.SetFloat("volume", std::nanf("")));
         return batch.Commit();
       }},
      {"a text that is not UTF-8",
       [](SaveFile& save, CountingWriter&) {
         SaveFile::Batch batch(save);
         save.SetInt("currencyCoin", 1);
         // The answer is ignored on purpose here; the batch has to remember the refusal by itself.
         save.SetString("name", "\xff\xfe");
         return batch.Commit();
       }},
      {"an inner batch ends without Commit",
       [](SaveFile& save, CountingWriter&) {
         SaveFile::Batch outer(save);
         save.SetInt("currencyCoin", 1);
         {
           // Ends without Commit, which dooms the outer batch as well, since the two share one set
           // of changes.
           SaveFile::Batch inner(save);
           save.SetBool("added", true);
         }
         return outer.Commit();
       }},
      {"an exception",
       [](SaveFile& save, CountingWriter&) {
         try {
           SaveFile::Batch batch(save);
           save.SetInt("currencyCoin", 1);
           // Unwinding destroys the batch before the handler is entered, which undoes its changes.
           throw std::runtime_error("boom");
         } catch (const std::runtime_error&) {
         }
         return false;
       }},
  };
  ASSERT_TRUE(save_.SetInt("currencyCoin", 100));
  ASSERT_TRUE(save_.SetBool("kept", true));
  ASSERT_TRUE(save_.Flush());
  // The state each case must leave behind: 100 coins and the "kept" flag, in memory and byte for
  // byte on disk.
  const std::string onDisk = ReadFile(file());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int afterCommit = 0;
    int undone = 0;
    int onDiskActions = 0;
    EXPECT_FALSE(c.run(save_, *writer_));
    // Waits for the writer, so that a write made by mistake would have landed before the file is
    // compared.
    ASSERT_TRUE(save_.Flush());
    EXPECT_FALSE(save_.inBatch());
    EXPECT_EQ(save_.GetInt("currencyCoin").value, 100);
    EXPECT_TRUE(save_.HasKey("kept"));
    EXPECT_FALSE(save_.HasKey("added"));
    // The two keys are currencyCoin and kept.
    EXPECT_EQ(save_.Keys().size(), 2u);
    EXPECT_EQ(ReadFile(file()), onDisk);
    // The actions of an undone batch: IfUndone runs, AfterCommit and WhenOnDisk do not.
    {
      SaveFile::Batch batch(save_);
      save_.SetInt("currencyCoin", 7);
      save_.AfterCommit([&] { ++afterCommit; });
      save_.WhenOnDisk([&] { ++onDiskActions; });
      save_.IfUndone([&] { ++undone; });
    }
    ASSERT_TRUE(save_.Flush());
    EXPECT_EQ(afterCommit, 0);
    EXPECT_EQ(onDiskActions, 0);
    EXPECT_EQ(undone, 1);
  }
  // The store still works after all of it.
  EXPECT_TRUE(save_.SetInt("currencyCoin", 9));
  EXPECT_EQ(SaveFile(file()).GetInt("currencyCoin").value, 9);
}

TEST_F(SaveBatchTest, InnerBatchesJoinTheOuterOneAndActionsRunAfterIt) {
  std::vector<std::string> seen;
  save_.AfterCommit([&] { seen.push_back("at once"); });  // outside a batch
  // Outside a batch there is nothing to undo, so this action is dropped and "never" must not
  // appear in the list.
  save_.IfUndone([&] { seen.push_back("never"); });
  {
    SaveFile::Batch outer(save_);
    save_.SetInt("a", 1);
    save_.AfterCommit([&] { seen.push_back("outer: " + std::to_string(save_.GetInt("a").value)); });
    save_.WhenOnDisk([&] {
      // Registered before "b" is set, yet it must read 2, because it runs after the outer batch
      // has been written as a whole.
      seen.push_back("on disk: " + std::to_string(SaveFile(file()).GetInt("b").value));
    });
    {
      SaveFile::Batch inner(save_);
      save_.SetInt("b", 2);
      save_.AfterCommit([&] { seen.push_back("inner"); });
      save_.IfUndone([&] { seen.push_back("undone"); });
      EXPECT_TRUE(inner.Commit());  // staged in the outer one
    }
    // The inner Commit has written nothing and the outer batch is still open.
    EXPECT_EQ(writer_->writes, 0);
    EXPECT_TRUE(save_.inBatch());
    EXPECT_TRUE(outer.Commit());
  }
  ASSERT_TRUE(save_.Flush());
  EXPECT_EQ(writer_->writes, 1);
  // Actions keep their order across the nested batches, the disk one comes last, and "undone" is
  // absent because nothing was taken back.
  EXPECT_EQ(seen, (std::vector<std::string>{"at once", "outer: 1", "inner", "on disk: 2"}));
}

TEST_F(SaveBatchTest, AGrantLandsOnceWithItsKeyInTheSameWrite) {
  ASSERT_TRUE(save_.SetInt("currencyCoin", 5000));
  ASSERT_TRUE(save_.Flush());
  writer_->writes = 0;
  // Reads the balance inside the grant and adds 1000, so 5000 becomes 6000 once; a repeated
  // payment would show as 7000.
  auto pay = [&] {
    return save_.Grant("purchase:t1", [&] { return save_.SetInt("currencyCoin", save_.GetInt("currencyCoin").value + 1000); });
  };
  EXPECT_EQ(pay(), SaveFile::GrantResult::Applied);
  ASSERT_TRUE(save_.Flush());
  EXPECT_EQ(writer_->writes, 1);
  EXPECT_TRUE(save_.IsApplied("purchase:t1"));
  EXPECT_FALSE(save_.IsApplied("purchase:t2"));

  // Again, and again after a restart: nothing is paid, nothing written.
  EXPECT_EQ(pay(), SaveFile::GrantResult::AlreadyApplied);
  // Reads the file again, as after a restart, so the next answer depends on the key having been
  // saved with the coins.
  save_.Reload();
  EXPECT_EQ(pay(), SaveFile::GrantResult::AlreadyApplied);
  ASSERT_TRUE(save_.Flush());
  EXPECT_EQ(writer_->writes, 1);
  EXPECT_EQ(save_.GetInt("currencyCoin").value, 6000);

  // A refused grant leaves neither the changes nor the key, and can be made later.
  EXPECT_EQ(save_.Grant("win:3", [&] { save_.SetInt("currencyCoin", 1); return false; }), SaveFile::GrantResult::Refused);
  // Here the refusal comes from the change itself: SetFloat answers false for NaN, and the
  // callback passes that on.
  EXPECT_EQ(save_.Grant("win:3", [&] { return save_.SetFloat("currencyRate", std::nanf("")); }),
            SaveFile::GrantResult::Refused);
  EXPECT_FALSE(save_.IsApplied("win:3"));
  EXPECT_EQ(save_.GetInt("currencyCoin").value, 6000);
  // The two refusals left the key unused, so the same grant can still succeed.
  EXPECT_EQ(save_.Grant("win:3", [&] { return save_.SetInt("currencyCoin", 6001); }), SaveFile::GrantResult::Applied);
  EXPECT_EQ(SaveFile(file()).GetInt("currencyCoin").value, 6001);

  // No key, no grant.
  EXPECT_EQ(save_.Grant("", [] { return true; }), SaveFile::GrantResult::Refused);
}

// A grant made inside another's changes keeps its key: both land in the outer one's write.
TEST_F(SaveBatchTest, AGrantInsideAnotherKeepsBothKeys) {
  writer_->writes = 0;
  // The inner grant is made while the outer one's changes are still open, so both must add their
  // key to the same staged list without one replacing the other.
  EXPECT_EQ(save_.Grant("chest:1", [&] {
    return save_.SetInt("currencyCoin", 250) &&
           save_.Grant("quest:0:1", [&] { return save_.SetInt("currencyWrench", 1); }) == SaveFile::GrantResult::Applied;
  }), SaveFile::GrantResult::Applied);
  ASSERT_TRUE(save_.Flush());
  // One write carries both currencies and both keys, so a crash cannot leave one grant saved
  // without the other.
  EXPECT_EQ(writer_->writes, 1);
  SaveFile reopened(file());
  EXPECT_TRUE(reopened.IsApplied("chest:1"));
  EXPECT_TRUE(reopened.IsApplied("quest:0:1"));
}

TEST_F(SaveBatchTest, AppliedKeysAreBoundedAndAnUnreadableListIsNeverWrittenOver) {
  nlohmann::json full = nlohmann::json::array();
  // Fills the list to its limit with k0, k1 and so on, which makes the next grant the one that
  // overflows it.
  for (size_t i = 0; i < SaveFile::kGrantKeysKept; ++i) full.push_back("k" + std::to_string(i));
  ASSERT_TRUE(save_.SetJson(SaveFile::kGrantKeysKey, full));
  ASSERT_EQ(save_.Grant("k" + std::to_string(SaveFile::kGrantKeysKept), [] { return true; }),
            SaveFile::GrantResult::Applied);
  EXPECT_FALSE(save_.IsApplied("k0"));  // the oldest went
  EXPECT_TRUE(save_.IsApplied("k1"));
  EXPECT_TRUE(save_.IsApplied("k" + std::to_string(SaveFile::kGrantKeysKept)));
  // One key came in and one went out, so the size stays at the limit.
  EXPECT_EQ(save_.GetJson(SaveFile::kGrantKeysKey).value.size(), SaveFile::kGrantKeysKept);

  // A list that is not a list (a hand edit) refuses every grant rather than forget what it held.
  ASSERT_TRUE(save_.SetJson(SaveFile::kGrantKeysKey, nlohmann::json{{"k1", true}}));
  EXPECT_EQ(save_.Grant("k9999", [&] { return save_.SetInt("currencyCoin", 1); }), SaveFile::GrantResult::Refused);
  // The change inside the refused grant was taken back with it.
  EXPECT_FALSE(save_.HasKey("currencyCoin"));
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "cannot be read"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Writes slowly, as a busy disk does.
class SlowWriter : public FileWriter {
 public:
  FileWriteResult Replace(const std::filesystem::path& file, std::string_view contents) override {
    // The delay means that a file read straight after a change would not find it unless something
    // had waited for the write.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return real_.Replace(file, contents);
  }

 private:
  AtomicFileWriter real_;
};

// A game sent to the background or told to quit may be ended without another word: its saves are
// on disk when the notice returns.
TEST(SaveFileFlushPoints, PausingAndQuittingTheGameWaitForItsSaves) {
  ScopedTemporaryFolder dir;
  const std::filesystem::path file = dir.path() / "save.json";
  // The slow writer makes the test meaningful: with a fast one, the save could land in time by
  // luck.
  SaveFile save(file, std::make_shared<SlowWriter>());
  Engine engine;
  ASSERT_TRUE(save.SetInt("currencyCoin", 1));
  engine.SendApplicationPause(true);
  // Reads the raw file with no Flush in the test, so the wait must have happened inside the pause
  // notice.
  EXPECT_NE(test_files::ReadFile(file).find("currencyCoin"), std::string::npos);
  engine.SendApplicationPause(false);
  // A new change after resuming, so that Quit has something of its own to wait for.
  ASSERT_TRUE(save.SetInt("currencyGem", 2));
  engine.Quit();
  EXPECT_NE(test_files::ReadFile(file).find("currencyGem"), std::string::npos);
}

}  // namespace
}  // namespace engine
