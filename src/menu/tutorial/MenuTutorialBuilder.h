#pragma once
// Builds the menu tutorial's layer over the menu: the dark masks of the header and footer, the
// full-screen dark and touch-blocking layers, the darkening around the map button of level 5
// with a stand-in button over it, the dialogue box, and its manager. Every
// position and size sits in the table at the top of MenuTutorialBuilder.cpp.

#include "menu/tutorial/MenuTutorialManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace MenuTutorialBuilder {

constexpr int layerOrder = 25;  // over the menu's panels, under the coordinator's popups

// `button5` is the map button of level 5 (none when the map has fewer levels).
engine::Handle<MenuTutorialManager> Build(engine::Engine& e, engine::ObjectHandle button5);

}  // namespace MenuTutorialBuilder
