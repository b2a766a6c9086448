#pragma once
// Keeps only the level buttons of the map's background tiles around the view switched on: the
// tile at the bottom of the view and the two above it. When the view crosses into another tile,
// the tiles that left the window switch their buttons off and the new ones switch theirs on,
// spread over five frames (the button at place i of a tile changes after i mod 5 frames), so that
// a scroll step never changes hundreds of objects in one frame.
//
// The builder sets the fields; OnOffButtonsOnScroll runs every frame (it does nothing while the
// view stays in the same tile).

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <optional>
#include <vector>

// One button of a background tile with its stars.
struct CampainMapButtonOnOff {
  engine::ObjectHandle button, star;
  void turnOn() const { Set(true); }
  void turnOff() const { Set(false); }

 private:
  void Set(bool on) const;
};

// One background tile of the map and its buttons.
struct CampainMapBackground {
  std::vector<CampainMapButtonOnOff> buttonOnOff;
};

class CampaignMapScroll : public engine::Component {
 public:
  static constexpr int spreadFrames = 5;

  std::vector<CampainMapBackground> backgrounds;  // index 0 at the bottom of the map
  engine::ObjectHandle contentRect, sampleImageRect;
  float imageHeight = 0;
  int activeIndex = 0;
  std::vector<int> activeIndexes;

  // Compares the content's place with the window last used and switches tiles when it moved
  // into another one.
  void OnOffButtonsOnScroll();

  // The first tile of the window for a content placed at `anchoredY` over tiles of `height`;
  // nothing when the quotient is not a finite number (a tile of no height).
  static std::optional<int> WindowStart(float anchoredY, float height);

 protected:
  void Start() override;
  void Update() override { if (started_) OnOffButtonsOnScroll(); }

 private:
  std::optional<int> Window();
  void Switch(int tile, bool on, bool spread);
  bool started_ = false;
};
