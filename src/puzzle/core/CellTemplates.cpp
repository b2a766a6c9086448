/*
 * Registers builders for the functional cells, flat objects, accident scene, crashed cars and
 * construction worker under their template keys. Each builder receives an object and gives it a
 * name, a picture and its components, and it fills in the fields those components need. The
 * accident scene and the crashed cars are tied together by a physics layer: the scene is put on it
 * and the cars get a mask for it, so the layer is settled before either is registered.
 */
#include "puzzle/core/CellTemplates.h"

#include "puzzle/core/TemplateParts.h"

#include "puzzle/animation/ObjectFallDownAnimation.h"
#include "puzzle/animation/ObjectiveAnimation.h"
#include "puzzle/cells/ArrowScript.h"
#include "puzzle/cells/GrassScript.h"
#include "puzzle/cells/LockGrid.h"
#include "puzzle/cells/SleeperGrid.h"
#include "puzzle/cells/Snow.h"
#include "puzzle/core/PuzzleTemplates.h"
#include "puzzle/objectives/AccidentScript.h"
#include "puzzle/objectives/ConstructionWorker.h"
#include "puzzle/objectives/CrashedCarScript.h"
#include "puzzle/objectives/Helipad.h"
#include "puzzle/objectives/ObjectiveDestruction.h"

#include "engine/animation/Animator.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/core/Engine.h"
#include "engine/physics/LayerMask.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

namespace CellTemplates {

namespace {

using engine::Object;
using PuzzleTemplates::kCellPixels;
using TemplateParts::Add;
using TemplateParts::AddPicture;
using TemplateParts::Picture;

// A physics layer by name, named in the first free slot from 8 up when it has no number yet.
int LayerOf(const std::string& name) {
  // A negative number means the name is unknown. The search takes the first unnamed slot that
  // accepts the name: with 8 and 9 already named and 10 free, the answer is 10. A slot that
  // refuses is passed over, and the result stays negative when none is left, so callers must check
  // it.
  int layer = engine::LayerMask::NameToLayer(name);
  for (int slot = 8; layer < 0 && slot < engine::LayerMask::kLayerCount; ++slot)
    if (engine::LayerMask::LayerToName(slot).empty() && engine::LayerMask::SetLayerName(slot, name)) layer = slot;
  return layer;
}

template <class Cell>
void AddCell(engine::Assets& assets, const std::string& key, const char* sound) {
  // The key is copied into the builder, but for the sound only the pointer is, so its characters
  // must live as long as the builder can run.
  Add(assets, key, [key, sound](Object& o) {
    o.SetName(key);
    // The picture comes before the cell component, so BaseFunctionalGrid::Awake can find the
    // sprite renderer even if it runs as soon as the component is added.
    AddPicture(o, key, "FunctionalGrids");
    auto& cell = o.AddComponent<Cell>();
    // Must not be null, as it is assigned to a string; an empty text makes the cell silent.
    cell.functionSoundName = sound;
    // Resolved at compile time, since the other cell types have no such sprite members. There is
    // no left-to-right picture because the arrow mirrors the right-to-left one.
    if constexpr (std::is_same_v<Cell, ArrowScript>) {
      cell.topToBottomSprite = Picture(key + "_TopToBottom");
      cell.rightToLeftSprite = Picture(key + "_RightToLeft");
      cell.bottomToTopSprite = Picture(key + "_BottomToTop");
    }
  });
}

void AddCrashedCar(engine::Assets& assets, const std::string& key, int accidentMask) {
  Add(assets, key, [key, accidentMask](Object& o) {
    o.SetName(key);
    AddPicture(o, key + "_RightToLeft", "Cars");
    auto& car = o.AddComponent<CrashedCarScript>();
    // Despite its name the field receives a bit mask, not a layer number.
    car.accidentLayer = accidentMask;
    car.rightToLeftSprite = Picture(key + "_RightToLeft");
  });
}

}  // namespace

void Register(engine::Assets& assets) {
  AddCell<ArrowScript>(assets, PuzzleTemplates::kArrow, kArrowSound);
  AddCell<LockGrid>(assets, PuzzleTemplates::kLockGrid, kLockSound);
  AddCell<SleeperGrid>(assets, PuzzleTemplates::kSleeperGrid, kSleeperSound);

  Add(assets, PuzzleTemplates::kGrass, [](Object& o) {
    o.SetName(PuzzleTemplates::kGrass);
    AddPicture(o, PuzzleTemplates::kGrass, "FlatObjects");
    o.AddComponent<GrassScript>();
    o.AddComponent<ObjectFallDownAnimation>();
    o.AddComponent<ObjectiveAnimation>();
  });

  // Snow melts through its "End" clip, whose events end "SnowDestruction" and destroy it; its
  // ObjectiveDestruction then counts the Ice objective.
  Add(assets, PuzzleTemplates::kSnow, [](Object& o) {
    o.SetName(PuzzleTemplates::kSnow);
    AddPicture(o, PuzzleTemplates::kSnow, "FlatObjects");
    // The same number as Snow::kMeltScore but written separately, so a change to one does not
    // reach the other.
    o.AddComponent<ObjectiveDestruction>().objectiveScore = 50;
    // Added ahead of Snow, whose Awake looks for an animator on its own object.
    o.AddComponent<engine::Animator>().SetController("Snow");
    o.AddComponent<Snow>();
    o.AddComponent<ObjectFallDownAnimation>();
    o.AddComponent<ObjectiveAnimation>();
  });

  // The helipad lies across four cells; its helicopter is a hidden child until the landing.
  Add(assets, PuzzleTemplates::kHelipad, [](Object& o) {
    o.SetName(PuzzleTemplates::kHelipad);
    auto& pad = AddPicture(o, PuzzleTemplates::kHelipad, "FlatObjects");
    // Replaces the sprite with one two cells wide and two cells high.
    pad.SetSprite(engine::Sprite::Make(PuzzleTemplates::kHelipad, {2 * kCellPixels, 2 * kCellPixels}));
    Object& craft = o.engine().CreateObject("Helicopter", &o);
    auto& craftPicture = AddPicture(craft, "Helicopter", "Cars");
    auto& craftAnimator = craft.AddComponent<engine::Animator>();
    craftAnimator.SetController("Helicopter");
    craft.SetActive(false);
    auto& helipad = o.AddComponent<Helipad>();
    // The child's object, animator and picture are handed over as handles, so the helipad reaches
    // them without a search while the child is inactive.
    helipad.helicopter = craft.handle();
    helipad.helicopterAnimator = engine::MakeHandle(&craftAnimator);
    helipad.helicopterSpriteRenderer = engine::MakeHandle(&craftPicture);
    o.AddComponent<ObjectiveAnimation>();
  });

  const int accidentLayer = LayerOf(kAccidentLayer);
  // Called only to give the layer its number; the result is not needed here. Coming second, it
  // leaves the lower free slot to the accident layer when both names are new.
  LayerOf(kObstacleLayer);
  // One bit for the layer: number 8 gives 1 << 8 = 256. With no layer the mask is 0, which selects
  // nothing and avoids a shift by a negative number.
  const int accidentMask = accidentLayer >= 0 ? 1 << accidentLayer : 0;

  // The accident scene sits on the edge of two cells; its collider is what its crashed cars hold on to.
  Add(assets, PuzzleTemplates::kAccident, [accidentLayer](Object& o) {
    o.SetName(PuzzleTemplates::kAccident);
    AddPicture(o, PuzzleTemplates::kAccident, "Obstacles");
    // Without a number the object keeps the layer it has, matching the empty mask given to the
    // crashed cars.
    if (accidentLayer >= 0) o.SetLayer(accidentLayer);
    auto& area = o.AddComponent<engine::BoxCollider2D>();
    // Two cells wide and one high, with pixels divided by 100: a cell of 128 pixels would give
    // 2.56 by 1.28.
    area.SetSize({2 * kCellPixels / 100.0f, kCellPixels / 100.0f});
    o.AddComponent<engine::Animator>().SetController("Accident");
    auto& accident = o.AddComponent<AccidentScript>();
    accident.accidentLevel = 1;
    Object& right = o.engine().CreateObject("Right Reaction Point", &o);
    // One cell width to the right, which is half the collider's width; the left point mirrors it
    // at the same height.
    right.transform().SetLocalPosition({kCellPixels / 100.0f, 0.5f, 0});
    Object& left = o.engine().CreateObject("Left Reaction Point", &o);
    left.transform().SetLocalPosition({-kCellPixels / 100.0f, 0.5f, 0});
    accident.rightReactionPoint = right.handle();
    accident.leftReactionPoint = left.handle();
    o.AddComponent<ObjectiveAnimation>();
  });
  // The list holds pointers, so no key is copied for the loop; AddCrashedCar makes the copy its
  // builder keeps.
  for (const std::string* key :
       {&PuzzleTemplates::kRedCrashedCar, &PuzzleTemplates::kBlueCrashedCar, &PuzzleTemplates::kGreenCrashedCar,
        &PuzzleTemplates::kYellowCrashedCar, &PuzzleTemplates::kWhiteCrashedCar, &PuzzleTemplates::kGreyCrashedCar})
    AddCrashedCar(assets, *key, accidentMask);

  // Nothing is set on the components here, so the worker starts with their own defaults.
  Add(assets, PuzzleTemplates::kConstructionWorker, [](Object& o) {
    o.SetName(PuzzleTemplates::kConstructionWorker);
    AddPicture(o, PuzzleTemplates::kConstructionWorker, "Obstacles");
    o.AddComponent<ConstructionWorker>();
    o.AddComponent<ObjectiveAnimation>();
  });
}

}  // namespace CellTemplates
