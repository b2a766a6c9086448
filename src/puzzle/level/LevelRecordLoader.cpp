/*
 * Turns one level document into a level record or a list of errors. LoadLevel makes the file name,
 * Load opens it, and Read hands the document to a RecordReader. That reader takes the board size
 * first, then the shared fields, then the placed objects of the level or of each boss variant, and
 * last checks the tutorial steps against them; later stages depend on what earlier ones stored.
 * Faults are added to the document's error list and reading goes on, so one load can show many of
 * them, but a single error withholds the record.
 */
#include "puzzle/level/LevelRecordLoader.h"

#include "puzzle/board/GridFunctions.h"
#include "puzzle/level/BossLevelSettings.h"
#include "puzzle/level/LevelSettings.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <span>
#include <optional>
#include <utility>

namespace {

using engine::JsonField;
using engine::Vec2Int;
using Objective = Ulvren::LevelData::Objective;
using Kind = GridGameObjects::KindOfGameObject;

constexpr std::string_view kLevelType = "LevelSettings";
constexpr std::string_view kBossType = "BossLevelSettings";

// The fields of every level record, as the files name them.
constexpr std::string_view kLevelFields[] = {
    "garageCurrencyGain", "levelBackGrounds", "carsList", "shuffleCarList", "shuffleAtStart", "reward",
    "shuffleRewardList", "carLimit", "numberOfObjectives", "numberOfSecondObjectives", "requiredMovesToGetReward",
    "frustrationLimit", "levelObjective", "secondObjective", "numberOfSheeps", "numberOfRows", "numberOfColumns",
    "removeGrids", "useDefaultAnimation", "doneAction", "levelStartEvent", "levelDoneEvent", "isTutorial",
    "tutorialSettings", "hideUIElement", "hideOnFirstRun", "FreeSpecialCar", "numberOfFreeMoves",
    "UnlockAtTheEndOfTheLevel", "animationOrderArray"};
// Must match the fields ReadPlacedObjects asks for: a key missing here is reported as unknown, and
// that error alone fails the load.
constexpr std::string_view kPlacedObjectFields[] = {
    "kindOfGameObject", "color", "ObjectLocation", "direction", "animationOrder", "carState", "size", "numberOfLocks"};
constexpr std::string_view kTutorialFields[] = {
    "attributionShowEvent", "attributionDoneEvent", "onboardingDoneEvent", "darkenTheScreen", "useAtMoveNumbers",
    "lightUpUIElement", "arrowPointerAt", "handPointerAt", "higlightStartPoint", "enableSadowCar", "startPointPos",
    "lightUpGridCellAt", "showDialogueAt", "ShowButtonOnDialogueBox", "imageType", "dialogueName"};

bool Contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Reports every member of `record` that is not among `known` (a misspelt field would otherwise
// quietly keep its default).
void ReportUnknownFields(const JsonField& record, std::span<const std::string_view> known) {
  for (auto& [name, member] : record.Members())
    if (!Contains(known, name)) member.Error("unknown field");
}

constexpr std::string_view kCellFields[] = {"x", "y"};
constexpr std::string_view kHoleFields[] = {"RemoveGridAt"};

// A JSON number as an int, or nothing when it has a fraction or does not fit. 4294967297, for
// example, is refused instead of being cut to 1. A number written as 3.0 is refused too, since the
// JSON library stores it as floating point.
std::optional<int> IntOf(const nlohmann::json& v) {
  // Unsigned comes first because the library counts unsigned values as integers too; read as
  // int64_t, one above that type's range would turn negative.
  if (v.is_number_unsigned()) {
    uint64_t n = v.get<uint64_t>();
    if (std::in_range<int>(n)) return static_cast<int>(n);
  } else if (v.is_number_integer()) {
    int64_t n = v.get<int64_t>();
    if (std::in_range<int>(n)) return static_cast<int>(n);
  }
  return std::nullopt;
}

// One value of an enumeration, by name or by number.
template <Ulvren::NamedEnum E>
std::optional<E> EnumAt(const JsonField& field) {
  // An absent field gives nothing and no error, so callers can keep their default. A present but
  // wrong one gives nothing and an error.
  if (!field.exists()) return std::nullopt;
  const nlohmann::json& v = *field.json();
  const std::string_view type = Ulvren::EnumNames<E>::type;
  if (v.is_string()) {
    if (auto value = Ulvren::EnumFromText<E>(v.get<std::string>())) return value;
    field.Error(fmt::format("unknown {} \"{}\"", type, v.get<std::string>()));
    return std::nullopt;
  }
  if (v.is_number()) {
    // The cast alone would accept a number without an enumerator, so the value is looked up among
    // the named ones before it is returned.
    if (std::optional<int> n = IntOf(v); n && Ulvren::EnumIsNamed(static_cast<E>(*n))) return static_cast<E>(*n);
    field.Error(fmt::format("unknown {} {}", type, v.dump()));
    return std::nullopt;
  }
  field.Error(fmt::format("expected a {} name", type));
  return std::nullopt;
}

// A set of flags: a name, a list of names ("None" and [] for none) or a number of known bits.
template <Ulvren::NamedEnum E>
std::optional<E> FlagsAt(const JsonField& field) {
  if (!field.exists()) return std::nullopt;
  const nlohmann::json& v = *field.json();
  const std::string_view type = Ulvren::EnumNames<E>::type;
  // Reads one name and returns its bits. None gives 0 without a lookup, so enumerations that spell
  // their empty value otherwise take it too.
  auto byName = [&](const JsonField& f) -> std::optional<int> {
    if (!f.json()->is_string()) {
      f.Error(fmt::format("expected a {} name", type));
      return std::nullopt;
    }
    const std::string name = f.json()->get<std::string>();
    if (name == "None") return 0;
    if (auto value = Ulvren::EnumFromText<E>(name)) return static_cast<int>(*value);
    f.Error(fmt::format("unknown {} \"{}\"", type, name));
    return std::nullopt;
  };
  if (v.is_string()) {
    std::optional<int> bits = byName(field);
    return bits ? std::optional<E>(static_cast<E>(*bits)) : std::nullopt;
  }
  if (v.is_array()) {
    // Each element is read even after a bad one, so one load reports every wrong name; the set
    // itself counts only if all were good. An empty list leaves bits at 0, a valid empty set.
    int bits = 0;
    bool all = true;
    for (const JsonField& element : field.Elements()) {
      std::optional<int> one = byName(element);
      all = all && one.has_value();
      if (one) bits |= *one;
    }
    return all ? std::optional<E>(static_cast<E>(bits)) : std::nullopt;
  }
  if (v.is_number()) {
    // Collects the bits a number may use. Values of 0 or below are left out, since a negative one
    // would bring in bits that no single flag stands for.
    int known = 0;
    for (const auto& [value, name] : Ulvren::EnumNames<E>::values)
      if (static_cast<int>(value) > 0) known |= static_cast<int>(value);
    // With flags 1, 2 and 4 the mask would be 7: 5 passes as a combination, 8 is refused, and 0
    // passes as the empty set. A listed value outside the mask, such as a negative one, passes
    // through EnumIsNamed.
    std::optional<int> n = IntOf(v);
    if (n && (Ulvren::EnumIsNamed(static_cast<E>(*n)) || (*n & ~known) == 0)) return static_cast<E>(*n);
    field.Error(fmt::format("unknown {} flags {}", type, v.dump()));
    return std::nullopt;
  }
  field.Error(fmt::format("expected {} names", type));
  return std::nullopt;
}

// Relies on BoardDirection numbering its four straight directions below 4 and its bends from 4 up.
bool IsTrackBend(BoardDirection direction) { return static_cast<int>(direction) >= 4; }

bool HasBoardModel(Objective objective) {
  return objective != Objective::ClearTheBoard && objective != Objective::None;
}

// Reads one level document. Errors go to the reader; the record is whole once they are none.
class RecordReader {
 public:
  explicit RecordReader(const engine::ContentReader& reader) : reader_(reader) {}

  std::shared_ptr<LevelsType> Read() {
    JsonField root = reader_.root();
    if (!root.ExpectObject()) return nullptr;

    const std::string type = root.Required<std::string>("type");
    std::shared_ptr<LevelsType> record;
    // Plain views of the object that record owns. Exactly one of them is set once the type is
    // accepted, and later steps branch on which.
    LevelSettings* level = nullptr;
    BossLevelSettings* boss = nullptr;
    if (type == kLevelType) {
      auto made = std::make_shared<LevelSettings>();
      level = made.get();
      record = made;
    } else if (type == kBossType) {
      auto made = std::make_shared<BossLevelSettings>();
      boss = made.get();
      record = made;
    } else {
      if (root.Has("type"))
        root.Field("type").Error(fmt::format("unknown record type \"{}\": expected \"{}\" or \"{}\"", type, kLevelType,
                                             kBossType));
      return nullptr;
    }

    // The key that holds the objects depends on the type: gridGameObjects belongs to a plain
    // level, levelSettings to a boss record, and the wrong one gets its own explanation from
    // UnknownFieldText.
    for (auto& [name, field] : root.Members()) {
      bool known = name == "type" || Contains(kLevelFields, name) || (level && name == "gridGameObjects") ||
                   (boss && name == "levelSettings");
      if (!known) field.Error(UnknownFieldText(name, boss != nullptr));
    }

    // Has to run before the placed objects are read: those are checked against the board size and
    // the objectives it stores.
    ReadLevelFields(root, *record);
    if (level) {
      level->gridGameObjects = ReadPlacedObjects(root.OptionalField("gridGameObjects"), *record);
    } else {
      JsonField variants = root.Field("levelSettings");
      for (const JsonField& variantField : variants.Elements()) {
        LevelSettings variant;
        if (variantField.ExpectObject()) {
          for (auto& [name, field] : variantField.Members())
            if (name != "gridGameObjects")
              field.Error(Contains(kLevelFields, name)
                              ? "a variant holds only its placed objects; set this on the boss record"
                              : "unknown field");
          // The boss record is passed along because the variant's own board size and objectives
          // are not filled in.
          variant.gridGameObjects = ReadPlacedObjects(variantField.OptionalField("gridGameObjects"), *record);
        }
        // Added even when malformed, so positions in levelSettings match the file and later
        // messages name the right variant number.
        boss->levelSettings.push_back(std::move(variant));
      }
      if (variants.isArray() && boss->levelSettings.empty()) variants.Error("a boss record needs at least one variant");
    }
    CheckTutorialStartPoints(root.OptionalField("tutorialSettings"), *record, level, boss);
    // One error anywhere drops the whole record, so the defaults and partial values left behind by
    // failed reads do not reach the caller.
    return reader_.ok() ? record : nullptr;
  }

 private:
  static std::string UnknownFieldText(const std::string& name, bool boss) {
    if (boss && name == "gridGameObjects") return "a boss record places its objects in the variants of levelSettings";
    if (!boss && name == "levelSettings") return "only a BossLevelSettings record has variants";
    return "unknown field";
  }

  // Both sides stay 0 until ReadBoardSize accepts them. While either is 0 the cell checks are
  // skipped, so one bad size does not put an error on every cell.
  bool BoardKnown() const { return boardColumns_ > 0 && boardRows_ > 0; }

  // Adds an error to `field` when the cell lies off the board.
  void CheckOnBoard(const JsonField& field, Vec2Int cell) const {
    if (!BoardKnown()) return;
    // Columns and rows count from 0: on a board 8 wide, x runs from 0 to 7 and 8 is reported.
    if (cell.x < 0 || cell.y < 0 || cell.x >= boardColumns_ || cell.y >= boardRows_)
      field.Error(fmt::format("cell ({}, {}) lies outside the board of {} columns and {} rows", cell.x, cell.y,
                              boardColumns_, boardRows_));
  }

  // A cell {"x": column, "y": row}; nothing when it is malformed.
  std::optional<Vec2Int> CellAt(const JsonField& field) const {
    if (!field.exists() || !field.ExpectObject()) return std::nullopt;
    // The values returned cannot show a failed read, so the error count is compared before and
    // after. An unknown key beside x and y therefore also makes the cell unusable.
    const size_t before = reader_.errors().size();
    ReportUnknownFields(field, kCellFields);
    Vec2Int cell{field.Required<int>("x"), field.Required<int>("y")};
    if (reader_.errors().size() != before) return std::nullopt;
    return cell;
  }

  // A cell that must lie on the board.
  std::optional<Vec2Int> BoardCellAt(const JsonField& field) const {
    std::optional<Vec2Int> cell = CellAt(field);
    if (cell) CheckOnBoard(field, *cell);
    return cell;
  }

  // The whole number at `field`; nothing when it is absent or not one (that is reported).
  std::optional<int> IntAt(const JsonField& field) const {
    if (!field.exists()) return std::nullopt;
    const size_t before = reader_.errors().size();
    int value = field.As<int>();
    if (reader_.errors().size() != before) return std::nullopt;
    return value;
  }

  // A count that may be absent (then `out` keeps its default) and must not be negative.
  void ReadCount(const JsonField& record, std::string_view name, int& out) const {
    JsonField field = record.OptionalField(name);
    std::optional<int> value = IntAt(field);
    if (!value) return;
    if (*value < 0) {
      field.Error("must not be negative");
      return;
    }
    out = *value;
  }

  template <Ulvren::NamedEnum E>
  static void ReadEnum(const JsonField& record, std::string_view name, E& out) {
    if (auto value = EnumAt<E>(record.OptionalField(name))) out = *value;
  }

  template <Ulvren::NamedEnum E>
  static void ReadFlags(const JsonField& record, std::string_view name, E& out) {
    if (auto value = FlagsAt<E>(record.OptionalField(name))) out = *value;
  }

  template <Ulvren::NamedEnum E>
  static std::vector<E> ReadEnumList(const JsonField& record, std::string_view name) {
    std::vector<E> values;
    for (const JsonField& element : record.OptionalField(name).Elements())
      if (auto value = EnumAt<E>(element)) values.push_back(*value);
    return values;
  }

  void ReadBoardSize(const JsonField& root, LevelsType& out) {
    // Reads one side, or gives 0 when it is absent, malformed or out of range. That 0 is what
    // BoardKnown looks for.
    auto side = [&](std::string_view name, const char* what) {
      JsonField field = root.Field(name);
      std::optional<int> cells = IntAt(field);
      if (!cells) return 0;
      if (*cells < 1 || *cells > LevelsType::maxBoardSize) {
        field.Error(fmt::format("the board must be 1 to {} cells {}, not {}", LevelsType::maxBoardSize, what, *cells));
        return 0;
      }
      return *cells;
    };
    out.numberOfColumns = side("numberOfColumns", "wide");
    out.numberOfRows = side("numberOfRows", "high");
    boardColumns_ = out.numberOfColumns;
    boardRows_ = out.numberOfRows;
  }

  void ReadLevelFields(const JsonField& root, LevelsType& out) {
    ReadBoardSize(root, out);

    ReadCount(root, "garageCurrencyGain", out.garageCurrencyGain);

    JsonField backgrounds = root.OptionalField("levelBackGrounds");
    for (const JsonField& element : backgrounds.Elements()) {
      std::string key = element.As<std::string>();
      // A value that is not a string has its error from As, so the empty test is for real strings.
      if (element.json()->is_string() && key.empty()) element.Error("an empty sprite reference");
      // Kept even when reported, so that a list with a bad entry is not also called empty below.
      out.levelBackGrounds.push_back(std::move(key));
    }
    if (!backgrounds.exists() || (backgrounds.isArray() && out.levelBackGrounds.empty()))
      backgrounds.Error("a level needs at least one background");

    out.carsList = ReadEnumList<NormalCarType>(root, "carsList");
    out.shuffleCarList = root.Optional("shuffleCarList", out.shuffleCarList);
    out.shuffleAtStart = root.Optional("shuffleAtStart", out.shuffleAtStart);
    out.reward = ReadEnumList<PowerUpType>(root, "reward");
    out.shuffleRewardList = root.Optional("shuffleRewardList", out.shuffleRewardList);
    // ReadCount takes 0 and an absent field without complaint, which is why the car limit gets a
    // second test below.
    ReadCount(root, "carLimit", out.carLimit);
    // Moves left are part of a level's maximum score: a level without cars could score nothing
    // at all, and its stars would divide by 0.
    if (JsonField cars = root.OptionalField("carLimit"); !cars.exists() || (IntAt(cars) && *IntAt(cars) == 0))
      cars.Error("a level needs at least 1 car: with none its maximum score is 0 and it can earn no star");

    JsonField objectives = root.OptionalField("numberOfObjectives");
    // Three outcomes: 1 or more is stored, 0 or less or an absent field gets the message below,
    // and a malformed value is passed over because IntAt has reported it.
    if (std::optional<int> count = IntAt(objectives); count && *count >= 1)
      out.numberOfObjectives = *count;
    else if (count || !objectives.exists())
      objectives.Error("a level needs at least 1 objective: its background steps by completed objectives");

    ReadCount(root, "numberOfSecondObjectives", out.numberOfSecondObjectives);
    ReadCount(root, "requiredMovesToGetReward", out.requiredMovesToGetReward);
    out.frustrationLimit = root.Optional("frustrationLimit", out.frustrationLimit);
    ReadEnum(root, "levelObjective", out.levelObjective);
    // Both kinds have to be in place before the comparison below. With a count of 0 second
    // objectives, the two kinds may be the same.
    ReadEnum(root, "secondObjective", out.secondObjective);
    // A piece counts for the first objective of its kind, so a second objective of the same kind
    // would never be counted and the level never won.
    if (out.numberOfSecondObjectives != 0 && out.secondObjective == out.levelObjective)
      root.OptionalField("secondObjective")
          .Error(fmt::format("{} is the levelObjective too: a second objective must be of another kind",
                             Ulvren::EnumToText(out.secondObjective)));
    ReadCount(root, "numberOfSheeps", out.numberOfSheeps);

    for (const JsonField& hole : root.OptionalField("removeGrids").Elements()) {
      if (!hole.ExpectObject()) continue;
      ReportUnknownFields(hole, kHoleFields);
      if (std::optional<Vec2Int> cell = BoardCellAt(hole.Field("RemoveGridAt")))
        out.removeGrids.push_back(LevelsType::RemoveData{*cell});
    }

    out.useDefaultAnimation = root.Optional("useDefaultAnimation", out.useDefaultAnimation);
    ReadFlags(root, "doneAction", out.doneAction);
    out.levelStartEvent = root.Optional<std::string>("levelStartEvent", "");
    out.levelDoneEvent = root.Optional<std::string>("levelDoneEvent", "");
    out.isTutorial = root.Optional("isTutorial", out.isTutorial);

    // A step is added for each element, even a malformed one, so index i here matches element i in
    // the file; CheckTutorialStartPoints pairs them that way.
    for (const JsonField& step : root.OptionalField("tutorialSettings").Elements())
      out.tutorialSettings.push_back(ReadTutorialStep(step));

    ReadFlags(root, "hideUIElement", out.hideUIElement);
    out.hideOnFirstRun = root.Optional("hideOnFirstRun", out.hideOnFirstRun);
    ReadFlags(root, "FreeSpecialCar", out.FreeSpecialCar);
    ReadCount(root, "numberOfFreeMoves", out.numberOfFreeMoves);
    ReadFlags(root, "UnlockAtTheEndOfTheLevel", out.UnlockAtTheEndOfTheLevel);

    JsonField order = root.OptionalField("animationOrderArray");
    out.animationOrderArray = root.Optional<std::vector<std::vector<int>>>("animationOrderArray", {});
    // Outer lists are columns, inner lists are rows. Shorter ones pass and longer ones do not: on
    // a board 6 wide and 8 high, 7 columns, or 9 rows within one column, are errors.
    if (BoardKnown() && order.isArray()) {
      if (static_cast<int>(out.animationOrderArray.size()) > boardColumns_)
        order.Error(fmt::format("{} columns, more than the board's {}", out.animationOrderArray.size(), boardColumns_));
      std::vector<JsonField> columns = order.Elements();
      for (size_t x = 0; x < out.animationOrderArray.size() && x < columns.size(); ++x)
        if (static_cast<int>(out.animationOrderArray[x].size()) > boardRows_)
          columns[x].Error(
              fmt::format("{} rows, more than the board's {}", out.animationOrderArray[x].size(), boardRows_));
    }
  }

  TutorialSettings ReadTutorialStep(const JsonField& field) {
    TutorialSettings step;
    if (!field.ExpectObject()) return step;
    ReportUnknownFields(field, kTutorialFields);
    step.attributionShowEvent = field.Optional<std::string>("attributionShowEvent", "");
    step.attributionDoneEvent = field.Optional<std::string>("attributionDoneEvent", "");
    step.onboardingDoneEvent = field.Optional<std::string>("onboardingDoneEvent", "");
    step.darkenTheScreen = field.Optional("darkenTheScreen", false);
    step.useAtMoveNumbers = field.Optional("useAtMoveNumbers", 0);
    ReadFlags(field, "lightUpUIElement", step.lightUpUIElement);
    ReadEnum(field, "arrowPointerAt", step.arrowPointerAt);
    ReadEnum(field, "handPointerAt", step.handPointerAt);
    step.higlightStartPoint = field.Optional("higlightStartPoint", false);
    step.enableSadowCar = field.Optional("enableSadowCar", false);
    JsonField startPoint = field.OptionalField("startPointPos");
    // Read with CellAt and not BoardCellAt: an unused position may lie off the board, so the range
    // is checked below once the step is known to name a start point.
    if (std::optional<Vec2Int> cell = CellAt(startPoint)) step.startPointPos = *cell;
    if (step.NamesStartPoint()) {
      if (!startPoint.exists()) startPoint.Error("missing: the step points at a start point");
      else CheckOnBoard(startPoint, step.startPointPos);
    }
    for (const JsonField& cellField : field.OptionalField("lightUpGridCellAt").Elements())
      if (std::optional<Vec2Int> cell = BoardCellAt(cellField)) step.lightUpGridCellAt.push_back(*cell);
    ReadEnum(field, "showDialogueAt", step.showDialogueAt);
    step.ShowButtonOnDialogueBox = field.Optional("ShowButtonOnDialogueBox", false);
    ReadEnum(field, "imageType", step.imageType);
    step.dialogueName = field.Optional<std::string>("dialogueName", "");
    return step;
  }

  std::vector<GridGameObjects> ReadPlacedObjects(const JsonField& list, const LevelsType& level) {
    std::vector<GridGameObjects> objects;
    std::vector<PlacedArrow> arrows;
    for (const JsonField& field : list.Elements()) {
      if (!field.ExpectObject()) continue;
      ReportUnknownFields(field, kPlacedObjectFields);
      GridGameObjects placed;
      JsonField kindField = field.Field("kindOfGameObject");
      // Kept apart from placed.kindOfGameObject, whose default is Objective. With a missing or
      // unknown kind, the tests below would otherwise treat the piece as an objective.
      std::optional<Kind> kind = EnumAt<Kind>(kindField);
      if (kind) placed.kindOfGameObject = *kind;
      if (std::optional<Vec2Int> cell = BoardCellAt(field.Field("ObjectLocation"))) placed.ObjectLocation = *cell;
      ReadEnum(field, "color", placed.color);
      JsonField directionField = field.OptionalField("direction");
      ReadEnum(field, "direction", placed.direction);
      placed.animationOrder = field.Optional("animationOrder", placed.animationOrder);
      ReadFlags(field, "carState", placed.carState);
      ReadCount(field, "size", placed.size);
      ReadCount(field, "numberOfLocks", placed.numberOfLocks);

      if (kind == Kind::Objective && !HasBoardModel(level.levelObjective))
        kindField.Error(fmt::format("levelObjective {} has no piece to place",
                                    Ulvren::EnumToText(level.levelObjective)));
      if (kind == Kind::SecondObjective && !HasBoardModel(level.secondObjective))
        kindField.Error(fmt::format("secondObjective {} has no piece to place",
                                    Ulvren::EnumToText(level.secondObjective)));
      // The default size is 0, so a gate that leaves size out is refused as well.
      if (kind == Kind::Gate && placed.size < 1) field.OptionalField("size").Error("a gate needs a size of at least 1");
      if (kind && *kind != Kind::SheepRoad && *kind != Kind::Railway && IsTrackBend(placed.direction))
        directionField.Error(fmt::format("{} is a track bend: only sheep-road and railway pieces take bends",
                                         Ulvren::EnumToText(placed.direction)));
      // Arrows are gathered per list, so those of one boss variant are not matched with those of
      // another.
      if (kind == Kind::Arrow) arrows.push_back({placed.ObjectLocation, placed.direction, directionField});
      objects.push_back(placed);
    }
    CheckArrowLoops(arrows);
    return objects;
  }

  struct PlacedArrow {
    Vec2Int cell;
    BoardDirection direction;
    JsonField field;
  };


  // A car stops on the first arrow of its way and drives on in that arrow's direction, so arrows
  // that lead round to one another (two facing each other on a line, or a ring of them) turn a
  // car for ever and the turn never ends.
  void CheckArrowLoops(const std::vector<PlacedArrow>& arrows) const {
    // Arrows alone are considered: holes or pieces standing between two of them do not break the
    // line.
    const int count = static_cast<int>(arrows.size());
    // The arrow a car leaving arrow i reaches next, or −1 when it leaves the board.
    std::vector<int> next(arrows.size(), -1);
    for (int i = 0; i < count; ++i) {
      const Vec2Int step = GridFunctions::DirectionStep(arrows[static_cast<size_t>(i)].direction);
      if (step.x == 0 && step.y == 0) continue;
      int best = -1, bestDistance = 0;
      for (int j = 0; j < count; ++j) {
        const Vec2Int d{arrows[static_cast<size_t>(j)].cell.x - arrows[static_cast<size_t>(i)].cell.x,
                        arrows[static_cast<size_t>(j)].cell.y - arrows[static_cast<size_t>(i)].cell.y};
        // The distance counts cells ahead along the step, and the second test asks for the same
        // line. From (2, 3) with step (1, 0), an arrow at (5, 3) has distance 3 and passes; (5, 4)
        // gives 0 - 1 = -1 in the line test and fails; (0, 3) lies at -2, behind.
        const int distance = d.x * step.x + d.y * step.y;
        const bool onTheWay = distance > 0 && d.x * step.y - d.y * step.x == 0;
        // The nearest arrow wins, since a car turns there and does not reach the ones beyond it;
        // at equal distance the earlier in the list stays.
        if (onTheWay && (best < 0 || distance < bestDistance)) {
          best = j;
          bestDistance = distance;
        }
      }
      next[static_cast<size_t>(i)] = best;
    }
    for (int i = 0; i < count; ++i) {
      // Walk on from arrow i; a ring is reported once, at its first arrow in the list.
      std::vector<int> ring{i};
      int at = next[static_cast<size_t>(i)];
      // Stops at the board edge (-1), at i, or at a lower index, whose own walk covers its ring.
      // The size limit is for a ring that does not contain i: with next = {1, 2, 1}, arrow 0 leads
      // into the ring of 1 and 2 and would circle for ever. The walk gives up at four entries, and
      // i = 1 then reports that ring.
      while (at > i && static_cast<int>(ring.size()) <= count) {
        ring.push_back(at);
        at = next[static_cast<size_t>(at)];
      }
      if (at != i) continue;
      std::string cells;
      for (int a : ring) {
        const Vec2Int c = arrows[static_cast<size_t>(a)].cell;
        cells += fmt::format("{}({}, {})", cells.empty() ? "" : ", ", c.x, c.y);
      }
      arrows[static_cast<size_t>(i)].field.Error(
          fmt::format("the arrows at {} lead into one another: a car would turn between them for ever", cells));
    }
  }

  // A tutorial step that points at a start point needs one placed at its cell (in every variant).
  void CheckTutorialStartPoints(const JsonField& stepsField, const LevelsType& record, const LevelSettings* level,
                                const BossLevelSettings* boss) const {
    if (!BoardKnown()) return;
    auto hasStartPoint = [&record](const LevelSettings& objects, Vec2Int cell) {
      // An object on a hole is never placed.
      if (std::find(record.removeGrids.begin(), record.removeGrids.end(), LevelsType::RemoveData{cell}) !=
          record.removeGrids.end())
        return false;
      return std::any_of(objects.gridGameObjects.begin(), objects.gridGameObjects.end(), [&](const GridGameObjects& o) {
        return o.kindOfGameObject == Kind::StartPoint && o.ObjectLocation == cell;
      });
    };
    std::vector<JsonField> steps = stepsField.Elements();
    for (size_t i = 0; i < record.tutorialSettings.size() && i < steps.size(); ++i) {
      const TutorialSettings& step = record.tutorialSettings[i];
      if (!step.NamesStartPoint()) continue;
      JsonField where = steps[i].OptionalField("startPointPos");
      Vec2Int cell = step.startPointPos;
      // ReadTutorialStep has already reported a missing or off-board position, so a second message
      // is avoided.
      if (!where.exists() || cell.x < 0 || cell.y < 0 || cell.x >= boardColumns_ || cell.y >= boardRows_) continue;
      if (level && !hasStartPoint(*level, cell))
        where.Error(fmt::format("no start point is placed at ({}, {})", cell.x, cell.y));
      // A build may pick whichever variant, so the start point must stand in each one; variant
      // numbers in the message count from 0.
      if (boss)
        for (size_t v = 0; v < boss->levelSettings.size(); ++v)
          if (!hasStartPoint(boss->levelSettings[v], cell))
            where.Error(fmt::format("variant {} places no start point at ({}, {})", v, cell.x, cell.y));
    }
  }

  // Referenced, not owned: it must outlive this object. Errors from the fields collect there.
  const engine::ContentReader& reader_;
  int boardColumns_ = 0;
  int boardRows_ = 0;
};

}  // namespace

// Pads to three digits: 7 becomes levels/level_007.json, and 1234 keeps its four.
std::string LevelRecordLoader::FileNameOf(int levelIndex) { return fmt::format("levels/level_{:03}.json", levelIndex); }

LevelRecordLoader::Result LevelRecordLoader::LoadLevel(int levelIndex) {
  // No document is opened for a negative index, so the error is logged here and not through the
  // reader.
  if (levelIndex < 0) {
    Result result;
    result.errors.push_back(fmt::format("level index {} is out of range: level files start at 0", levelIndex));
    engine::Log::Error(result.errors.back());
    return result;
  }
  return Load(FileNameOf(levelIndex));
}

LevelRecordLoader::Result LevelRecordLoader::Load(std::string_view relativeName) {
  // The opened reader is a temporary that lasts until Read returns; the result takes its own copy
  // of the errors.
  return Read(engine::ContentReader::Open(relativeName));
}

LevelRecordLoader::Result LevelRecordLoader::Read(const engine::ContentReader& reader) {
  Result result;
  // A document whose reader already holds errors is not read for fields; those errors are still
  // passed on below.
  if (reader.ok()) result.record = RecordReader(reader).Read();
  result.errors = reader.errors();
  // Tested again because reading the record may have added errors. A result that holds a record
  // therefore comes from a document without errors.
  if (!reader.ok()) {
    result.record = nullptr;
    reader.LogErrors();
  }
  return result;
}
