#pragma once
// Builds the garage story into the garage tab: the garage scene with its changeable objects and
// the place where customers' cars come in, the quest buttons, the chest bar, the quest, options,
// not-enough-wrenches, chest, reward-preview and end-of-story panels, the onboarding hands and tip
// box, the dialogue box, and the controllers (GarageManager, QuestChestManager,
// NewDialoguePresenter). It registers the customers' cars and the garage tutorial's text box as
// templates, and installs the menu's garage link (the tab's first opening loads the stage).
//
// Everything is made from the story's content (GarageContent::Shipped); the positions of the
// screen's own parts are the named values at the top of GarageScreen.cpp.

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"

class GarageManager;

class GarageScreen {
 public:
  // What the menu's builder hands over.
  struct Wiring {
    engine::ObjectHandle tabRoot;      // the garage tab's sliding root
    engine::ObjectHandle playButton;   // the garage's play button (inside the tab root)
    engine::ObjectHandle wrenchIcon;   // the header's wrench
    engine::ObjectHandle tabBar;       // the menu's tab bar
    engine::Handle<engine::Button> campaignMapTabButton;
    engine::ObjectHandle wrenchPlusButton, coinPlusButton;  // the header's "+" buttons
  };

  static engine::Handle<GarageManager> Build(engine::Engine& engine, const Wiring& wiring);
  // The templates: the text box and one car per car stage (each once per asset service).
  static void RegisterTemplates(engine::Assets& assets);
};
