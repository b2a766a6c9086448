#pragma once
// One button of the options panel: it shows its option's icon and previews the option when
// tapped. When it is hidden its rectangle goes back to the panel's default place and size.

#include "foundation/data/ConfigRecords.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"

class QuestOption : public engine::Component {
 public:
  static constexpr float defaultY = -151.64f, defaultWidth = 149.24f, defaultHeight = 184.89f;

  Ulvren::OptionSourceInfo optionInfo;
  engine::Handle<engine::Image> optionImage;
  engine::ObjectHandle optionRectTransform;
  // Put back when the button is hidden (the builder's layout); the defaults above otherwise.
  float restY = defaultY, restWidth = defaultWidth, restHeight = defaultHeight;

  void OnOptionClick();
  void SetQuestData();

 protected:
  void OnDisable() override;
};
