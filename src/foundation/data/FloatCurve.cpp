/*
 * Evaluates a curve by walking its keys to the segment that holds the time, and converts curves to
 * and from JSON pairs. Reading fills and checks a separate key list first, so a refused document
 * leaves the target curve as it was.
 */
#include "foundation/data/FloatCurve.h"

#include "foundation/data/JsonFields.h"

namespace Ulvren {

float FloatCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  for (size_t i = 1; i < keys_.size(); ++i) {
    const Key& b = keys_[i];
    if (time <= b.time) {
      const Key& a = keys_[i - 1];
      float span = b.time - a.time;
      if (span <= 0) return b.value;
      // Between keys (0, 10) and (4, 30), time 1 gives 10 + 20 * (1 / 4) = 15.
      return a.value + (b.value - a.value) * ((time - a.time) / span);
    }
  }
  // A NaN time fails every comparison above and ends here.
  return keys_.back().value;
}

void to_json(nlohmann::json& j, const FloatCurve& curve) {
  j = nlohmann::json::array();
  for (const auto& k : curve.keys()) j.push_back({k.time, k.value});
}

void from_json(const nlohmann::json& j, FloatCurve& curve) {
  if (!j.is_array()) throw JsonFieldError("", "expected a list of [time, value] pairs");
  std::vector<FloatCurve::Key> keys;
  for (size_t i = 0; i < j.size(); ++i) {
    const auto& pair = j[i];
    std::string at = "[";
    at.append(std::to_string(i)).append("]");
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number())
      throw JsonFieldError(at, "expected a [time, value] pair of numbers");
    FloatCurve::Key key{pair[0].get<float>(), pair[1].get<float>()};
    // Equal times are refused too: [[0, 1], [0, 2]] fails at "[1]".
    if (!keys.empty() && key.time <= keys.back().time) throw JsonFieldError(at, "keys must be in increasing time order");
    keys.push_back(key);
  }
  curve = FloatCurve(std::move(keys));
}

}  // namespace Ulvren
