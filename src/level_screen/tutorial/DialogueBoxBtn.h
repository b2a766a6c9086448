#pragma once
// The tutorial's dialogue box: a text chosen by its key, a picture chosen by kind and, when the
// step asks for it, a button that skips the dialogue and moves the tutorial on to its next step.
// It listens to SetDialogueBoxSettings while it is enabled.

#include "foundation/data/SharedEnums.h"
#include "foundation/events/EventBrokerTypes.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

// One text of the box: its key and the Persian text shown.
struct TutorialDialogue {
  std::string name;
  std::string Text;
};

class DialogueBoxBtn : public engine::Component {
 public:
  std::vector<TutorialDialogue> dialogueTexts;  // every entry whose key matches is applied: the last one wins
  engine::Handle<engine::Text> TextBox;
  engine::ObjectHandle button;  // the skip button
  // How much taller the box grows while its button shows: the button sits in that band, below the
  // text, which moves up by half of it (0: the box keeps its size).
  float buttonBand = 0;
  engine::Handle<engine::Image> image;
  // Pictures by kind (sprite keys).
  std::string fatherIcon, gardenIcon, coneIcon, smogIcon, rotateIcon, sleepingIcon, tarpIcon, lockSignIcon,
      multiplelockIcon, snowIcon, carLockIcon, gateIcon, grassIcon, wreckCarIcon, sleepCarIcon, rollerCarIcon;

  // The text of the key (an unknown key keeps the text shown), the skip button when `btnEnabled`,
  // and the picture of the kind: the level's first objective's icon for ObjectiveImage; none and
  // unknown kinds keep the picture shown.
  void SetTutorialDialogueBoxSettings(const std::string& text, bool btnEnabled, Ulvren::DialogueBoxImage imageType,
                                      const std::vector<bus::SpriteRef>& icons);
  // The skip button: the current step is removed and the next one laid out at once.
  void SkipDialogue();

  // The picture key of a kind other than ObjectiveImage; "" for none and unknown kinds.
  std::string PictureOf(Ulvren::DialogueBoxImage kind) const;

  std::string Describe() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool bandShown_ = false;
};
