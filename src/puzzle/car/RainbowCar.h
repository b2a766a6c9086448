#pragma once
// The rainbow car: it enters like any car and, when it first comes to rest, takes the colour that
// best completes a run around it and from then on is an ordinary car of that colour.
//
// The choice, first test that gives a colour wins: a pair beside it in its row (right, then left),
// the same colour on both sides of its row, a pair beside it in its column (below, then above),
// the same colour above and below; then the colour ahead of it (a car, or a breaking obstacle's
// colour), right, left, below, above; and last the colour of the car that would enter last, which
// then leaves the queue. With nothing to take it keeps its colour.

#include "puzzle/car/CarController.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/rendering/Sprite.h"

class RainbowCar : public engine::Component {
 public:
  // One colour the car can take: the full colour record and the body pictures driving down, left
  // (mirrored for right) and up.
  struct ColorSet {
    CarController::colorData color;
    engine::SpriteRef topToBottomSprite, rightToLeftSprite, bottomToTopSprite;
  };

  engine::Handle<CarController> carControllerScript;  // the own object's controller unless set
  engine::ObjectHandle jokerEffect;                   // switched on when the car acts
  ColorSet red, blue, green, yellow, gray, orange;

  // The action, once, on the car's first rest.
  void SpecialMove();
  // Picks the colour and applies it; false when nothing gave one.
  bool ChooseCarColor();
  // Re-skins the car for its colour: pictures, tag and colour record of the six car colours;
  // any other colour changes nothing.
  void ChangeCarColor();

  bool hasActed() const { return acted_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Leave();
  int connection_ = 0;
  bool acted_ = false;
};
