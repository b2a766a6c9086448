#pragma once
// A cell that acts on a car stopping on it: an arrow, a lock or a sleeper cell.
//
// A new one takes the next OnSetDefaultValuesOnLoad without looking at the id, writes itself into
// its cell's functionalGrid, takes its sorting order and stops listening. Every cell hears every
// OnFunctionalGrid (a car came to rest on a functional cell) and only the addressed one acts on
// the car (GridFunction). Destroying a cell leaves its board slot as it is.

#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

class CarController;
class CarMovement;

class BaseFunctionalGrid : public engine::Component {
 public:
  std::string functionSoundName;  // played when it acts
  // The picture: the object's own sprite renderer unless set.
  engine::Handle<engine::SpriteRenderer> spriteRenderer;
  std::string DefaultLayer;
  std::string TutorialLayer;
  engine::Vec2Int posInArray;

  // What the cell does to the car that stopped on it; `gridInstanceID` names the cell's object,
  // and only that cell acts. `carMovementScript` is always empty. A plain cell does nothing.
  virtual void GridFunction(int gridInstanceID, int carInstanceID, const engine::Handle<CarController>& carControllerScript,
                            const engine::Handle<CarMovement>& carMovementScript);
  virtual void SetDefaultValuesOnLoad(int instanceID, BoardDirection direction, engine::Vec2Int positionInArray,
                                      int spriteOrder);
  void SetLayerToTutorial();
  void SetLayerToNormal();

 protected:
  // True when a raise is addressed to this cell's object.
  bool IsAddressed(int gridInstanceID) const { return gridInstanceID == gameObject().GetInstanceID(); }
  void PlayFunctionSound() const;

  void Awake() override;
  void OnDestroy() override;
};
