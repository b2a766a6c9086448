/*
 * Tests reading JSON content files from a folder into typed records, with mistakes collected
 * rather than thrown. A test writes a file into a temporary folder, opens it with a reader, pulls
 * fields through the root and then examines the reader's error list, which names the file and the
 * path of the field. Reading goes on after a mistake with a default or fallback value, so one pass
 * can report several. The Bundle record shows how a type outside the engine joins in by offering
 * its own ReadContent function.
 */
#include "engine/scene/Content.h"

#include "engine/core/Log.h"
#include "engine/storage/Paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace game_data {

struct Bundle {
  std::string id;
  int price = 0;
  std::vector<int> rewards;
  bool featured = false;
};

// Has to stay in Bundle's namespace: the engine's templates find it through the type of its
// argument. Being called for each element is what makes a vector of bundles readable.
void ReadContent(const engine::JsonField& field, Bundle& out) {
  // A value that is not an object gives one error and leaves the record at its defaults, instead
  // of adding a "missing" error for each required field.
  if (!field.ExpectObject()) return;
  out.id = field.Required<std::string>("id");
  out.price = field.Required<int>("price");
  out.rewards = field.Optional<std::vector<int>>("rewards", {});
  out.featured = field.Optional("featured", false);
}

}  // namespace game_data

namespace engine {
namespace {

namespace fs = std::filesystem;

class ContentTest : public ::testing::Test {
 protected:
  // Creates "content" along with "levels", as neither exists in the fresh temporary folder.
  ContentTest() : folder_(dir_.path() / "content"), scoped_(folder_) { fs::create_directories(folder_ / "levels"); }

  // The stream is a temporary, so the file is closed and complete by the end of the statement and
  // can be opened right away.
  void Write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }

  // These three must stay in this order: the folder path is made from the temporary folder, and
  // the override is made from that path. Destruction runs backwards, so the override ends before
  // the files are removed.
  ScopedTemporaryFolder dir_;
  fs::path folder_;
  ScopedContentFolder scoped_;
};

TEST_F(ContentTest, ReadsARecordWithRequiredOptionalAndNestedFields) {
  Write("GameData.json", R"({
    "version": 3,
    "heartSeconds": 1800.5,
    "title": "ترافیک",
    "limits": {"hearts": 5},
    "bundles": [
      {"id": "small", "price": 100, "rewards": [1, 2]},
      {"id": "big", "price": 900.0, "featured": true}
    ],
    "colors": {"red": 1, "blue": 2},
    "extra": null
  })");
  ContentReader reader = ContentReader::Open("GameData.json");
  JsonField root = reader.root();
  EXPECT_EQ(root.Required<int>("version"), 3);
  EXPECT_DOUBLE_EQ(root.Required<double>("heartSeconds"), 1800.5);
  EXPECT_EQ(root.Required<std::string>("title"), "ترافیک");
  EXPECT_EQ(root.Field("limits").Required<int>("hearts"), 5);
  EXPECT_EQ(root.Optional<int>("missing", 7), 7);
  EXPECT_EQ(root.Optional<int>("extra", 8), 8);  // null reads as absent
  EXPECT_FALSE(root.Find<int>("missing").has_value());
  // Asking for an optional field that is absent yields an empty field and no error, which the
  // check of ok() below depends on.
  EXPECT_FALSE(root.OptionalField("missing").exists());
  EXPECT_EQ((root.Required<std::map<std::string, int>>("colors").at("blue")), 2);

  auto bundles = root.Required<std::vector<game_data::Bundle>>("bundles");
  ASSERT_EQ(bundles.size(), 2u);
  EXPECT_EQ(bundles[0].rewards, (std::vector<int>{1, 2}));
  // The file says 900.0: a number written with a fraction part is accepted for an int as long as
  // its value is whole.
  EXPECT_EQ(bundles[1].price, 900);
  EXPECT_TRUE(bundles[1].featured);
  // Elements get their index in the path, which is how errors inside arrays can be located.
  EXPECT_EQ(root.Field("bundles").Elements()[1].path(), "bundles[1]");
  EXPECT_TRUE(reader.ok()) << reader.ErrorText();
  // The name is given with the content folder in front, and error texts start the same way.
  EXPECT_EQ(reader.fileName(), "content/GameData.json");
}

TEST_F(ContentTest, EveryProblemIsReportedWithFileAndField) {
  Write("levels/Level1.json", R"({
    "bundles": [
      {"id": "a", "price": 1},
      {"id": "b"},
      {"id": "c", "price": "cheap"},
      {"id": "d", "price": 2.5},
      {"id": "e", "price": 1e12},
      {"id": 5, "price": 1, "rewards": [1, "x"]},
      7
    ],
    "limits": [],
    "flag": "yes"
  })");
  ContentReader reader = ContentReader::Open("levels/Level1.json");
  JsonField root = reader.root();
  root.Required<std::vector<game_data::Bundle>>("bundles");
  // "limits" is an array here. The error is put on it rather than on "hearts", and the required
  // int comes back as 0.
  EXPECT_EQ(root.Field("limits").Required<int>("hearts"), 0);
  EXPECT_EQ(root.Field("limits").Required<int>("coins"), 0);  // same mistake, reported once
  EXPECT_EQ(root.Optional("flag", true), true);               // present but wrong: error and fallback
  root.Field("absent").Required<int>("below");                // only the missing parent is reported
  root.Required<int>("version");

  // In the order in which the fields were read. Bundle 5 has two entries because reading carries
  // on after its bad id, and bundle 6 has one because it is no object at all.
  const std::vector<std::string> expected = {
      R"(content/levels/Level1.json: field "bundles[1].price": missing)",
      R"(content/levels/Level1.json: field "bundles[2].price": expected a number)",
      R"(content/levels/Level1.json: field "bundles[3].price": expected a whole number)",
      R"(content/levels/Level1.json: field "bundles[4].price": expected a whole number from -2147483648 to 2147483647)",
      R"(content/levels/Level1.json: field "bundles[5].id": expected a string)",
      R"(content/levels/Level1.json: field "bundles[5].rewards[1]": expected a number)",
      R"(content/levels/Level1.json: field "bundles[6]": expected an object)",
      R"(content/levels/Level1.json: field "limits": expected an object)",
      R"(content/levels/Level1.json: field "flag": expected true or false)",
      R"(content/levels/Level1.json: field "absent": missing)",
      R"(content/levels/Level1.json: field "version": missing)",
  };
  EXPECT_EQ(reader.errors(), expected);

  // Capturing begins after the reading is done, so the count below covers just what LogErrors
  // writes: one entry per problem.
  ScopedLogCapture log;
  EXPECT_FALSE(reader.LogErrors());
  EXPECT_EQ(log->Count(LogLevel::Error), expected.size());
}

TEST_F(ContentTest, FilesThatCannotBeUsedGiveAnErrorNotACrash) {
  Write("Broken.json", "{\"a\": ");
  Write("List.json", "[1, 2]");
  Write("Huge.json", R"({"limits": {"hearts": 1e400}})");
  // Far deeper than the limit of 64. The parser has to give up on the way down, since following
  // 200000 levels by recursion could exhaust the stack.
  Write("Deep.json", "{\"version\": 1, \"cells\": " + std::string(200000, '[') + std::string(200000, ']') + "}");
  struct Case {
    const char* name;
    const char* error;  // start of the only error
  };
  const Case cases[] = {
      {"GameData.json", "content/GameData.json: file not found"},
      {"Broken.json", "content/Broken.json: field \"a\": not valid JSON: parse error at line 1, column 7"},
      {"Huge.json", "content/Huge.json: field \"limits.hearts\": not valid JSON: number overflow parsing '1e400'"},
      {"Deep.json", "content/Deep.json: field \"cells[0][0][0]"},
      {"List.json", "content/List.json: expected an object"},
      {"levels", "content/levels: is a folder, not a file"},
      {"../outside.json", "../outside.json: not a file name inside the content folder"},
      {"/etc/passwd", "/etc/passwd: not a file name inside the content folder"},
  };
  for (const Case& c : cases) {
    ContentReader reader = ContentReader::Open(c.name);
    // Deep.json does have a version of 1, but a file that fails to parse yields nothing, so 0 is
    // expected here too. The read must not add a "missing" error to the one that is already there.
    EXPECT_EQ(reader.root().Required<int>("version"), 0) << c.name;
    ASSERT_EQ(reader.errors().size(), 1u) << c.name << ": " << reader.ErrorText();
    // Just the start is compared, because the rest of a message may hold parser wording or, for
    // Deep.json, a very long field path.
    EXPECT_TRUE(reader.errors()[0].starts_with(c.error)) << reader.errors()[0];
  }
  EXPECT_TRUE(ContentReader::Open("Deep.json").errors()[0].ends_with("not valid JSON: nested deeper than 64 levels"));
  // Going down one folder and up two ends outside the content folder, so there is no path to
  // return. A "./" in the middle is simply dropped.
  EXPECT_FALSE(Content::PathOf("a/../../b").has_value());
  EXPECT_EQ(Content::PathOf("levels/./Level1.json"), folder_ / "levels" / "Level1.json");
}

// A number a double holds but the field's type does not is refused like any mistake, never
// turned into infinity.
TEST_F(ContentTest, NumbersBeyondTheirFieldsRangeAreErrors) {
  // 1e300 fits a double but not a float, -3.5e38 lies just past the float limit of about 3.4e38,
  // and 1e19 is beyond an int.
  Write("Sizes.json", R"({"scale": 1e300, "speed": -3.5e38, "ratio": 1e300, "count": 1e19})");
  ContentReader reader = ContentReader::Open("Sizes.json");
  // A refused number counts as a mistake: an optional field falls back to the caller's value, and
  // a required one gives 0.
  EXPECT_EQ(reader.root().Optional("scale", 1.0f), 1.0f);
  EXPECT_EQ(reader.root().Required<float>("speed"), 0.0f);
  // The same number as "scale", accepted because the caller asks for a double. That leaves three
  // errors for four fields.
  EXPECT_EQ(reader.root().Required<double>("ratio"), 1e300);
  EXPECT_EQ(reader.root().Optional("count", 4), 4);
  ASSERT_EQ(reader.errors().size(), 3u) << reader.ErrorText();
  EXPECT_TRUE(reader.errors()[0].starts_with(R"(content/Sizes.json: field "scale": expected a number from -)"));
  EXPECT_TRUE(reader.errors()[1].starts_with(R"(content/Sizes.json: field "speed": expected a number from -)"));
  EXPECT_TRUE(reader.errors()[2].starts_with(R"(content/Sizes.json: field "count": expected a whole number)"));
}

}  // namespace
}  // namespace engine
