#pragma once
// One step of a level's tutorial: what the level screen darkens, lights up and points at, the
// dialogue it shows, and the analytics keys sent when the step is shown and done. A step is
// active while its useAtMoveNumbers equals the level's tutorial step counter.

#include "puzzle/level/LevelEnums.h"

#include "engine/core/Math.h"

#include <string>
#include <vector>

class TutorialSettings {
 public:
  enum class ArrowPointerAt : int {
    none = 0, ObjectivePanel = 1, GaragePanel = 2, NextMovePanel = 4, ScoreBar = 8, RainbowCarButton = 16,
    ClownCarButton = 32, PoliceCarButton = 64, TowtruckButton = 128
  };
  enum class HandPointerAt : int {
    none = 0, StartPoint = 1, RainbowCarButton = 2, ClownCarButton = 4, PoliceCarButton = 8, TowtruckButton = 16
  };
  enum class ShowDialogueAt : int { none = 0, Top = 1, Middle = 2, Bottom = 4 };

  std::string attributionShowEvent;  // sent when the step is applied; empty: none
  std::string attributionDoneEvent;  // sent when the step is reset; empty: none
  std::string onboardingDoneEvent;   // design and attribution key sent when the step is reset; empty: none
  bool darkenTheScreen = false;
  int useAtMoveNumbers = 0;  // the step number
  LevelUIElement lightUpUIElement = LevelUIElement::None;
  ArrowPointerAt arrowPointerAt = ArrowPointerAt::none;
  HandPointerAt handPointerAt = HandPointerAt::none;  // StartPoint: at the start point in startPointPos
  bool higlightStartPoint = false;
  bool enableSadowCar = false;  // with the hand at a start point: the next car's shadow slides from it
  engine::Vec2Int startPointPos;
  std::vector<engine::Vec2Int> lightUpGridCellAt;  // cells lifted above the dark panel
  ShowDialogueAt showDialogueAt = ShowDialogueAt::none;
  bool ShowButtonOnDialogueBox = false;
  Ulvren::DialogueBoxImage imageType = Ulvren::DialogueBoxImage::none;
  std::string dialogueName;  // key of the dialogue text

  // True when the step names a start point: the hand points at one or the step highlights one.
  bool NamesStartPoint() const { return handPointerAt == HandPointerAt::StartPoint || higlightStartPoint; }

  bool operator==(const TutorialSettings&) const = default;
};

namespace Ulvren {

template <>
struct EnumNames<TutorialSettings::ArrowPointerAt> {
  using A = TutorialSettings::ArrowPointerAt;
  static constexpr std::string_view type = "ArrowPointerAt";
  static constexpr std::array values{ULVREN_NAME(A, none),           ULVREN_NAME(A, ObjectivePanel),
                                     ULVREN_NAME(A, GaragePanel),    ULVREN_NAME(A, NextMovePanel),
                                     ULVREN_NAME(A, ScoreBar),       ULVREN_NAME(A, RainbowCarButton),
                                     ULVREN_NAME(A, ClownCarButton), ULVREN_NAME(A, PoliceCarButton),
                                     ULVREN_NAME(A, TowtruckButton)};
};

template <>
struct EnumNames<TutorialSettings::HandPointerAt> {
  using H = TutorialSettings::HandPointerAt;
  static constexpr std::string_view type = "HandPointerAt";
  static constexpr std::array values{ULVREN_NAME(H, none),           ULVREN_NAME(H, StartPoint),
                                     ULVREN_NAME(H, RainbowCarButton), ULVREN_NAME(H, ClownCarButton),
                                     ULVREN_NAME(H, PoliceCarButton), ULVREN_NAME(H, TowtruckButton)};
};

template <>
struct EnumNames<TutorialSettings::ShowDialogueAt> {
  using S = TutorialSettings::ShowDialogueAt;
  static constexpr std::string_view type = "ShowDialogueAt";
  static constexpr std::array values{ULVREN_NAME(S, none), ULVREN_NAME(S, Top), ULVREN_NAME(S, Middle),
                                     ULVREN_NAME(S, Bottom)};
};

}  // namespace Ulvren
