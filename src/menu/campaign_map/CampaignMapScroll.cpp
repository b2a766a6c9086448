/*
 * Turns the map content's position into a window of three tiles and switches their buttons to
 * match. Start fills the first window at once after a frame's layout; from then on Update compares
 * the current window with activeIndex, its middle tile, and passes the differences to Switch.
 * activeIndexes lists the tiles of the window last applied, including places outside the map.
 */
#include "menu/campaign_map/CampaignMapScroll.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/time/Routine.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

void CampainMapButtonOnOff::Set(bool on) const {
  if (engine::Object* b = button.Get()) b->SetActive(on);
  if (engine::Object* s = star.Get()) s->SetActive(on);
}

std::optional<int> CampaignMapScroll::WindowStart(float anchoredY, float height) {
  // The content moves down as the view goes up, hence the minus: y -2500 over tiles of 1000 gives
  // 2.5, so the window is tiles 2 to 4.
  const double quotient = -static_cast<double>(anchoredY) / static_cast<double>(height);
  if (!std::isfinite(quotient)) return std::nullopt;
  // Far beyond any map: held at the ends of int instead of overflowing the conversion.
  const double limit = static_cast<double>(std::numeric_limits<int>::max() - 3);
  // Truncation goes toward zero, so a slight pull below the bottom (-0.3) still gives tile 0. The
  // 3 held back leaves room for the callers' `first + 3`.
  return static_cast<int>(std::clamp(std::trunc(quotient), -limit, limit));
}

std::optional<int> CampaignMapScroll::Window() {
  if (engine::Object* sample = sampleImageRect.Get()) imageHeight = engine::RectTransform::Of(*sample).size().y;
  const engine::Object* map = contentRect.Get();
  const float y = map != nullptr ? engine::RectTransform::Of(const_cast<engine::Object&>(*map)).anchoredPosition().y : 0;
  return WindowStart(y, imageHeight);
}

void CampaignMapScroll::Start() {
  StartRoutine([this]() -> engine::Routine {
    co_await engine::WaitForEndOfFrame();
    const std::optional<int> a = Window();
    if (!a) engine::Log::Warning("map tiles: the tiles have no height; the bottom tiles are shown");
    const int first = a.value_or(0);
    activeIndex = first + 1;
    for (int tile = first; tile < first + 3; ++tile) {
      activeIndexes.push_back(tile);
      Switch(tile, true, false);
    }
    // Set last, so that Update cannot change the list while the first window is still being
    // filled.
    started_ = true;
  });
}

void CampaignMapScroll::OnOffButtonsOnScroll() {
  const std::optional<int> a = Window();
  // A window that cannot be computed leaves the present tiles as they are.
  if (!a || *a + 1 == activeIndex) return;
  activeIndex = *a + 1;
  const auto inWindow = [&](int tile) { return tile >= *a && tile <= *a + 2; };
  for (auto it = activeIndexes.begin(); it != activeIndexes.end();) {
    if (inWindow(*it)) {
      ++it;
      continue;
    }
    // Moving from tiles 2-4 to 3-5 switches only 2 off and 5 on; 3 and 4 are not touched.
    Switch(*it, false, true);
    it = activeIndexes.erase(it);
  }
  for (int tile = *a; tile <= *a + 2; ++tile) {
    if (std::find(activeIndexes.begin(), activeIndexes.end(), tile) != activeIndexes.end()) continue;
    activeIndexes.push_back(tile);
    Switch(tile, true, true);
  }
}

void CampaignMapScroll::Switch(int tile, bool on, bool spread) {
  if (tile < 0 || static_cast<size_t>(tile) >= backgrounds.size()) {
    engine::Log::Info("Scroll Error");
    return;
  }
  const std::vector<CampainMapButtonOnOff>& buttons = backgrounds[static_cast<size_t>(tile)].buttonOnOff;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const CampainMapButtonOnOff entry = buttons[i];
    // Buttons 0, 5 and 10 change now, button 7 after two frames. The wait depends on the place
    // alone, so a later switch of the same button also lands later.
    const int wait = spread ? static_cast<int>(i % spreadFrames) : 0;
    if (wait == 0) {
      on ? entry.turnOn() : entry.turnOff();
      continue;
    }
    StartRoutine([entry, on, wait]() -> engine::Routine {
      for (int f = 0; f < wait; ++f) co_await engine::NextFrame();
      on ? entry.turnOn() : entry.turnOff();
    });
  }
}
