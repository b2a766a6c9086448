/*
 * Builds the garage story from three JSON documents: characters, quest chests, and the garage's
 * objects with the stages. Each reader fills its part of one GarageStoryContent and appends its
 * errors to the caller's list. A bad value is reported and reading goes on, so one load can report
 * many mistakes and still returns content. Order matters: quests look up their chests by name and
 * their garage objects by index, so both must be read before the quests. Shipped keeps one loaded
 * story for each content folder.
 */
#include "menu/garage/GarageContent.h"

#include "engine/core/Log.h"
#include "engine/scene/Content.h"

#include <set>
#include <utility>

namespace {

using engine::JsonField;
using Ulvren::EnumFromText;
using Ulvren::NamedEnum;

// An enumeration value by name; "" or missing gives `fallback`.
template <NamedEnum E>
E EnumField(const JsonField& f, std::string_view name, E fallback) {
  // An unknown name is reported and then treated like a missing one. Callers that need a value
  // pass None as the fallback and test for it afterwards.
  const std::optional<std::string> text = f.Find<std::string>(name);
  if (!text || text->empty()) return fallback;
  if (auto value = EnumFromText<E>(*text)) return *value;
  f.Field(name).Error("unknown " + std::string(Ulvren::EnumNames<E>::type) + " \"" + *text + "\"");
  return fallback;
}

// A set of flags as a list of names ("All" for every one).
template <NamedEnum E>
E FlagsField(const JsonField& f, std::string_view name) {
  // The names are joined bit by bit: two flags of values 1 and 4 give 5. An unknown name is
  // reported and adds nothing, while the other names still count.
  E out = static_cast<E>(0);
  if (!f.Has(name)) return out;
  for (const JsonField& element : f.Field(name).Elements()) {
    const std::string text = element.As<std::string>();
    if (auto value = EnumFromText<E>(text)) out = out | *value;
    else element.Error("unknown " + std::string(Ulvren::EnumNames<E>::type) + " \"" + text + "\"");
  }
  return out;
}

engine::Rect RectField(const JsonField& f, std::string_view name) {
  const std::vector<float> v = f.Required<std::vector<float>>(name);
  // A list of the wrong length gives an empty rectangle. The length is reported only when the
  // field is there, which leaves a missing field to Required.
  if (v.size() != 4) {
    if (f.Has(name)) f.Field(name).Error("expected [x, y, width, height]");
    return {};
  }
  // The rectangle is still returned after this report: [10, 20, 0, 5] is an error for its width,
  // but reading goes on with it.
  if (v[2] <= 0 || v[3] <= 0) f.Field(name).Error("a rectangle needs a width and a height above 0");
  return {v[0], v[1], v[2], v[3]};
}

std::string SpriteField(const JsonField& f, std::string_view name) {
  std::string sprite = f.Required<std::string>(name);
  // Catches a field that is present but blank; a missing one is left to Required, so the same
  // mistake is not reported twice.
  if (f.Has(name) && sprite.empty()) f.Field(name).Error("a sprite is needed");
  return sprite;
}

std::vector<Dialogue> Lines(const JsonField& f, std::string_view name) {
  std::vector<Dialogue> lines;
  // A missing list simply means no lines; whether a stage must have any is not decided here.
  if (!f.Has(name)) return lines;
  for (const JsonField& l : f.Field(name).Elements()) {
    Dialogue d;
    d.speaker = EnumField(l, "speaker", GameCharacters::None);
    // EnumField accepts a missing speaker silently and returns None, so its absence has to be
    // checked separately. The listener may be left out.
    if (!l.Has("speaker")) l.Field("speaker").Error("a line needs a speaker");
    d.speakerExpression = EnumField(l, "speakerExpression", Emotion::Normal);
    d.listner = EnumField(l, "listner", GameCharacters::None);
    d.dialogueSoundName = l.Optional<std::string>("dialogueSoundName", "");
    d.dialogue = l.Required<std::string>("dialogue");
    if (l.Has("dialogue") && d.dialogue.empty()) l.Field("dialogue").Error("a line needs its text");
    lines.push_back(std::move(d));
  }
  return lines;
}

QuestTutorial Tutorial(const JsonField& t) {
  QuestTutorial q;
  // -1 is no level index, so it stands for a step that names no level.
  q.showOnlyAtLevelIndex = t.Optional<int>("showOnlyAtLevelIndex", -1);
  q.tutorialDialogue = FlagsField<QuestTutorialDialogueType>(t, "tutorialDialogue");
  q.DialogueText = t.Optional<std::string>("DialogueText", "");
  q.OptionDialogueText = t.Optional<std::string>("OptionDialogueText", "");
  q.showButtonOnDialogueBox = t.Optional<bool>("showButtonOnDialogueBox", false);
  q.showHandPointerAt = FlagsField<QuestTutorialHandPointer>(t, "showHandPointerAt");
  q.wrenchAmount = t.Optional<int>("wrenchAmount", 0);
  if (q.wrenchAmount < 0) t.Field("wrenchAmount").Error("a gift of 0 or more wrenches");
  q.hideUiElements = FlagsField<HideGarageUiElement>(t, "hideUiElements");
  q.lockTabs = FlagsField<Ulvren::Tabs>(t, "lockTabs");
  if (t.Has("events"))
    for (const JsonField& e : t.Field("events").Elements())
      q.events.push_back({EnumField(e, "type", garageTutorialType::OnWrenchRecieved), e.Required<std::string>("eventName")});
  // Tests the Normal bit rather than the whole value, because the kinds can be combined: a value
  // of 5 (1 and 4) is Normal too and needs its text, while 4 alone does not.
  const bool normal = (static_cast<int>(q.tutorialDialogue) & 1) != 0;
  if (normal && q.DialogueText.empty()) t.Field("tutorialDialogue").Error("a Normal step needs its DialogueText");
  return q;
}

// Fills the fields that car quests and garage quests share; ReadStages creates the right type,
// passes it as the base and then reads what is special to it. `chests` must already be filled.
void ReadQuest(const JsonField& f, Quest& q, const std::map<std::string, std::shared_ptr<const QuestChestData>>& chests) {
  const JsonField events = f.OptionalField("events");
  q.events.OnPanelOpen = events.Optional<std::string>("OnPanelOpen", "");
  q.events.OnDoButtonPress = events.Optional<std::string>("OnDoButtonPress", "");
  q.events.OnOptionSelect = events.Optional<std::string>("OnOptionSelect", "");
  q.neededCurrency = f.Required<int>("neededCurrency");
  if (q.neededCurrency < 0) f.Field("neededCurrency").Error("a cost of 0 or more wrenches");
  q.animationName = f.Optional<std::string>("animationName", "");
  q.optionNote = f.Optional<std::string>("optionNote", "");
  if (f.Has("questTutorials"))
    for (const JsonField& t : f.Field("questTutorials").Elements()) q.questTutorials.push_back(Tutorial(t));
  if (f.Has("options"))
    for (const JsonField& o : f.Field("options").Elements()) {
      Option option;
      option.icon = SpriteField(o, "icon");
      option.Sprite = SpriteField(o, "Sprite");
      option.addTag = o.Optional<std::string>("addTag", "");
      option.requierdTag = o.Optional<std::string>("requierdTag", "");
      q.options.push_back(std::move(option));
    }
  // A missing or blank name means the quest belongs to no chest and is no error. A known name
  // takes the map's shared pointer, so quests naming the same chest point to one object.
  if (const std::optional<std::string> chest = f.Find<std::string>("questChestData"); chest && !chest->empty()) {
    auto it = chests.find(*chest);
    if (it == chests.end()) f.Field("questChestData").Error("no chest \"" + *chest + "\" in content/garage/chests.json");
    else q.questChestData = it->second;
  }
}

void ReadCharacters(GarageStoryContent& out, std::vector<std::string>& errors) {
  engine::ContentReader reader = engine::ContentReader::Open("garage/characters.json");
  const JsonField root = reader.root();
  // The list is indexed by the character's enumeration value, so FeriFoozool has to stay the
  // largest: a character with a higher value would be written past the end. Slots that no entry
  // fills keep an empty CharacterInfo.
  out.characters.caracterInfo.assign(static_cast<size_t>(GameCharacters::FeriFoozool) + 1, CharacterInfo{});
  std::set<GameCharacters> seen;
  for (const JsonField& c : root.Field("characters").Elements()) {
    const GameCharacters type = EnumField(c, "characterType", GameCharacters::None);
    if (type == GameCharacters::None) {
      c.Field("characterType").Error("one of the eight story characters");
      // Skipped before it is counted in `seen`, so it cannot make up for a missing character.
      continue;
    }
    // The second entry is reported but still overwrites the first one's slot.
    if (!seen.insert(type).second) c.Field("characterType").Error("given twice");
    CharacterInfo& info = out.characters.caracterInfo[static_cast<size_t>(type)];
    info.characterType = type;
    info.name = c.Required<std::string>("name");
    info.customerImage = SpriteField(c, "customerImage");
    info.characterImage = SpriteField(c, "characterImage");
    info.animatedCharacter = c.Optional<std::string>("animatedCharacter", "");
  }
  // Checked only when nothing else went wrong: an entry with a misspelt type would otherwise be
  // reported again as a missing character.
  if (reader.ok() && seen.size() != 8) root.Field("characters").Error("every one of the eight story characters is needed");
  errors.insert(errors.end(), reader.errors().begin(), reader.errors().end());
}

void ReadChests(GarageStoryContent& out, std::vector<std::string>& errors) {
  engine::ContentReader reader = engine::ContentReader::Open("garage/chests.json");
  for (const auto& [name, c] : reader.root().Field("chests").Members()) {
    auto chest = std::make_shared<QuestChestData>();
    chest->questTitle = c.Optional<std::string>("questTitle", "");
    chest->numberOfQuests = c.Required<int>("numberOfQuests");
    // A count of 0 would make a chest with nothing to fill it; 1 is the least allowed.
    if (chest->numberOfQuests < 1) c.Field("numberOfQuests").Error("a chest fills with at least one quest");
    for (const JsonField& r : c.Field("rewards").Elements()) {
      Ulvren::QuestChestRewardData reward;
      // None serves as the mark for a missing or unknown kind, and the line below reports it. The
      // reward is added to the chest either way.
      reward.type = EnumField(r, "type", Ulvren::DailySpinType::None);
      if (reward.type == Ulvren::DailySpinType::None) r.Field("type").Error("a reward needs its kind");
      reward.amount = r.Required<int>("amount");
      chest->rewards.push_back(reward);
    }
    // Filed under the member's name, which is the text a quest gives in "questChestData". From
    // here on the chest is held as const.
    out.chests.emplace(name, std::move(chest));
  }
  errors.insert(errors.end(), reader.errors().begin(), reader.errors().end());
}

void ReadStages(GarageStoryContent& out, std::vector<std::string>& errors) {
  engine::ContentReader reader = engine::ContentReader::Open("garage/stages.json");
  const JsonField root = reader.root();
  // One set for objects and stages together, so an id may be used once in the whole document.
  std::set<std::string> ids;
  // The objects come before the stages because a garage quest refers to them by their place in
  // this list. Reordering the list changes what every "indexInUpdateList" points to.
  for (const JsonField& i : root.Field("garageUpdates").Elements()) {
    GarageItemLook item;
    item.iD = i.Required<std::string>("iD");
    if (!item.iD.starts_with(GarageContent::itemIdPrefix))
      i.Field("iD").Error(std::string("an object id starts with \"") + GarageContent::itemIdPrefix + "\"");
    if (!ids.insert(item.iD).second) i.Field("iD").Error("given twice");
    item.mustBeRemoved = i.Optional<bool>("mustBeRemoved", false);
    item.rect = RectField(i, "rect");
    item.sprite = SpriteField(i, "sprite");
    out.items.push_back(std::move(item));
  }
  const std::vector<JsonField> stages = root.Field("stages").Elements();
  // Counted by index because the rules below treat the first and the last stage differently.
  for (size_t s = 0; s < stages.size(); ++s) {
    const JsonField& f = stages[s];
    GarageStageLook stage;
    stage.data.state = EnumField(f, "state", Ulvren::StageState::None);
    stage.data.stageID = f.Required<std::string>("stageID");
    if (!stage.data.stageID.starts_with(GarageContent::stageIdPrefix))
      f.Field("stageID").Error(std::string("a stage id starts with \"") + GarageContent::stageIdPrefix + "\"");
    if (!ids.insert(stage.data.stageID).second) f.Field("stageID").Error("given twice");
    stage.data.stageName = f.Optional<std::string>("stageName", "");
    stage.data.customer = EnumField(f, "customer", GameCharacters::None);
    // Kept in a local pointer as well, because the checks at the end of the loop compare the
    // dialogue with the quests.
    auto dialogue = std::make_shared<Stage>();
    const JsonField d = f.Field("stageDialogue");
    if (d.Has("waitingScene")) {
      const JsonField w = d.Field("waitingScene");
      WaitingScene scene{w.Required<std::string>("title"), w.Required<std::string>("text"), w.Required<std::string>("button"),
                         w.Optional<std::string>("doneEvent", "")};
      // Pairs each field name with the value read from it, so that one loop can report the blank
      // ones; missing ones are left to Required.
      const std::pair<const char*, const std::string*> texts[] = {{"title", &scene.title}, {"text", &scene.text}, {"button", &scene.button}};
      for (const auto& [name, value] : texts)
        if (w.Has(name) && value->empty()) w.Field(name).Error("the waiting scene needs its text");
      if (s == 0) w.Error("the first stage has no waiting scene: nothing comes before it");
      dialogue->waitingScene = std::move(scene);
    }
    dialogue->introDoneEvent = d.Optional<std::string>("introDoneEvent", "");
    dialogue->introDialogue = Lines(d, "introDialogue");
    dialogue->outroDoneEvent = d.Optional<std::string>("outroDoneEvent", "");
    dialogue->outroDialogue = Lines(d, "outroDialogue");
    if (d.Has("questDialogues"))
      for (const JsonField& q : d.Field("questDialogues").Elements())
        dialogue->questDialogues.push_back({q.Required<std::string>("questInfo"), Lines(q, "dialogues"), q.Optional<std::string>("doneEvent", "")});
    stage.data.stageDialogue = dialogue;

    // The car is read before the quests, since a car quest's part number is checked against the
    // car's list of parts.
    if (stage.data.state == Ulvren::StageState::Car) {
      const JsonField c = f.Field("car");
      GarageCarLook car;
      car.templateKey = c.Required<std::string>("templateKey");
      car.body = SpriteField(c, "body");
      car.rect = RectField(c, "rect");
      car.hasInterAnimation = c.Optional<bool>("hasInterAnimation", false);
      car.hasExitAnimation = c.Optional<bool>("hasExitAnimation", false);
      for (const JsonField& p : c.Field("parts").Elements())
        car.parts.push_back({p.Required<std::string>("name"), RectField(p, "rect"), SpriteField(p, "sprite"), p.Optional<bool>("visible", true)});
      // Copied before the car is moved into the stage on the next line; after the move its key
      // could no longer be relied on.
      stage.data.stages = car.templateKey;
      stage.car = std::move(car);
    }
    if (f.Has("quests"))
      for (const JsonField& q : f.Field("quests").Elements()) {
        GarageQuestLook look;
        look.button = RectField(q, "button");
        // The stage's state decides the type of every quest in it: a car stage makes CarQuests,
        // any other state GarageQuests. Quests under a dialogue-only stage are read too, and
        // reported further down.
        if (stage.data.state == Ulvren::StageState::Car) {
          auto quest = std::make_shared<CarQuest>();
          ReadQuest(q, *quest, out.chests);
          quest->mustBeRemoved = q.Optional<bool>("mustBeRemoved", false);
          // Counts from 0: a car with three parts accepts 0, 1 and 2. A number outside is reported
          // but stays in the quest's look.
          look.part = q.Required<int>("part");
          if (stage.car && (look.part < 0 || look.part >= static_cast<int>(stage.car->parts.size())))
            q.Field("part").Error("no such part of the stage's car");
          look.quest = quest;
        } else {
          auto quest = std::make_shared<GarageQuest>();
          ReadQuest(q, *quest, out.chests);
          // Also counts from 0, into the objects read at the top of this function: with 40
          // objects, 39 is the last valid index.
          quest->indexInUpdateList = q.Required<int>("indexInUpdateList");
          if (quest->indexInUpdateList < 0 || quest->indexInUpdateList >= static_cast<int>(out.items.size()))
            q.Field("indexInUpdateList").Error("no such object in garageUpdates");
          look.quest = quest;
        }
        stage.quests.push_back(std::move(look));
      }
    // A missing or unknown state was read as None, so such a stage is judged as dialogue-only in
    // the checks that follow.
    const bool hasQuests = stage.data.state != Ulvren::StageState::None;
    if (hasQuests && stage.quests.empty()) f.Field("quests").Error("a garage or car stage needs at least one quest");
    if (!hasQuests && !stage.quests.empty()) f.Field("quests").Error("a dialogue-only stage has no quests");
    if (!hasQuests && dialogue->waitingScene) d.Field("waitingScene").Error("a dialogue-only stage has no waiting scene");
    // Only the counts are compared: three quests need three dialogues. Their order in the file is
    // not checked.
    if (hasQuests && dialogue->questDialogues.size() != stage.quests.size())
      d.Field("questDialogues").Error("one quest dialogue per quest");
    // In a story of five stages this holds for places 0 and 4; a single stage is both the first
    // and the last.
    if ((s == 0 || s + 1 == stages.size()) && !hasQuests)
      f.Field("state").Error("the first and the last stage are garage or car stages");
    out.stages.push_back(std::move(stage));
  }
  // An empty story is reported only if the document had no other error, which may be the very
  // reason that no stage was read.
  if (reader.ok() && out.stages.empty()) root.Field("stages").Error("the story needs a stage");
  errors.insert(errors.end(), reader.errors().begin(), reader.errors().end());
}

}  // namespace

// Adds to `errors` without clearing it and returns the content even when there are some, so the
// caller has to look at the list. The chests must be read before the stages.
GarageStoryContent GarageContent::Load(std::vector<std::string>& errors) {
  GarageStoryContent out;
  ReadCharacters(out, errors);
  ReadChests(out, errors);
  ReadStages(out, errors);
  return out;
}

const GarageStoryContent& GarageContent::Shipped() {
  // Kept for the whole run. A map does not move its entries when others are added, so a returned
  // reference stays valid after a change of folder.
  static std::map<std::string, GarageStoryContent> byFolder;
  const std::string folder = engine::Content::Folder().string();
  auto it = byFolder.find(folder);
  if (it == byFolder.end()) {
    std::vector<std::string> errors;
    // The files are read on the first request for a folder only. Their errors are logged that one
    // time, the story is kept even with errors, and later edits to the files are not seen in the
    // same run.
    it = byFolder.emplace(folder, Load(errors)).first;
    for (const std::string& e : errors) engine::Log::Error("garage story: {}", e);
  }
  return it->second;
}
