#pragma once
// What a car template holds for the pieces that show a car before it is on the board: the colour
// record (the next-car panel's car type, the entry trail's gradient) and the three direction
// pictures (the shadow-car hint).
//
// The template is loaded through the asset service and waited for, built once under a hidden
// holder so that none of its components wakes (a probe never takes a board event), read, and the
// load released; the probe goes at the end of the frame.

#include "puzzle/car/CarController.h"

#include "engine/rendering/Sprite.h"

#include <string>

struct CarTemplateRecord {
  CarController::colorData color;
  engine::SpriteRef topToBottomSprite, rightToLeftSprite, bottomToTopSprite;

  // False (logged) when the key names no template or a template without a car.
  static bool Read(const std::string& templateKey, CarTemplateRecord& record);
};
