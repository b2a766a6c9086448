#pragma once
// The garage story's content: content/garage/characters.json (the character table),
// content/garage/chests.json (the quest chests by name) and content/garage/stages.json (the
// garage's changeable objects and the stages with their dialogues, quests, options, onboarding
// steps and, for a car stage, the customer's car). Reading checks every rule below and names the
// file and field of each mistake:
//
// - a character for each of the eight story characters, each with a name and a picture;
// - stage ids unique and starting with "GARAGE-STAGE-", object ids unique and starting with
//   "GARAGE-ITEM-" (they are save keys of their own);
// - the first and the last stage have quests; every garage or car stage has at least one quest and
//   one quest dialogue per quest; a garage quest names an object of the list, a car quest a part
//   of its car; a quest's chest is one of chests.json; an option has a sprite and an icon;
// - costs of 0 or more, chests of at least one quest, known names for every enumeration.
//
// Positions are pixel rectangles [x, y, width, height] from the bottom-left of the garage screen
// (a car's parts and buttons from the bottom-left of the car).

#include "menu/garage/GarageRecords.h"

#include "engine/core/Math.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GarageItemLook {
  std::string iD;
  bool mustBeRemoved = false;
  engine::Rect rect;
  std::string sprite;  // as the scene is built
};

struct CarPartLook {
  std::string name;
  engine::Rect rect;
  std::string sprite;
  bool visible = true;
};

struct GarageQuestLook {
  std::shared_ptr<Quest> quest;  // a GarageQuest or a CarQuest (without its scene objects)
  engine::Rect button;
  int part = -1;  // a car quest's part
};

struct GarageCarLook {
  std::string templateKey;  // Ulvren::StageData::stages
  std::string body;
  engine::Rect rect;
  bool hasInterAnimation = false;
  bool hasExitAnimation = false;
  std::vector<CarPartLook> parts;
};

struct GarageStageLook {
  Ulvren::StageData data;  // without quests
  std::vector<GarageQuestLook> quests;
  std::optional<GarageCarLook> car;
};

struct GarageStoryContent {
  CharacterManager characters;
  std::map<std::string, std::shared_ptr<const QuestChestData>> chests;
  std::vector<GarageItemLook> items;
  std::vector<GarageStageLook> stages;
};

class GarageContent {
 public:
  static constexpr const char* stageIdPrefix = "GARAGE-STAGE-";
  static constexpr const char* itemIdPrefix = "GARAGE-ITEM-";

  // Reads and checks the three files of the content folder; every mistake goes to `errors`.
  static GarageStoryContent Load(std::vector<std::string>& errors);
  // The shipped story, read once per content folder; its mistakes are logged at error level.
  static const GarageStoryContent& Shipped();
};
