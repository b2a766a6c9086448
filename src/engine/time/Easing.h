#pragma once
// Easing curves: how a tween's progress (0 at its start, 1 at its end) maps to the share of the
// change applied. Linear is the default; the named curves come in In (slow start), Out (slow end)
// and InOut (slow at both ends) forms. Back and Elastic overshoot past 0 or 1 between the ends.
//
//   float k = engine::Evaluate(engine::Ease::OutBack, 0.5f);

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// Every ease, in declaration order (for tables and tests).
inline constexpr Ease kAllEases[] = {
    Ease::Linear,
    Ease::InSine,    Ease::OutSine,    Ease::InOutSine,
    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
    Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,
    Ease::InQuart,   Ease::OutQuart,   Ease::InOutQuart,
    Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,
    Ease::InExpo,    Ease::OutExpo,    Ease::InOutExpo,
    Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,
    Ease::InBack,    Ease::OutBack,    Ease::InOutBack,
    Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
    Ease::InBounce,  Ease::OutBounce,  Ease::InOutBounce,
};

// The eased share at progress t. t is clamped to [0, 1]; 0 gives exactly 0 and 1 exactly 1 for
// every ease (NaN reads as 0).
float Evaluate(Ease ease, float t);

// The ease's name as written in code and data ("OutBack"), and back; nullopt for an unknown name.
const char* ToString(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine
