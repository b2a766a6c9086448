#pragma once
// A reaction bubble over a car or a piece: a short animated face. The level screen creates it
// where a board component asked for a reaction and then sends its settings by the bubble's id
// (OnSetReactionSettings). The bubble plays the face's state ("Sad", "Angry", "Happy",
// "Satisfied", "Crying") and goes when that state's length has passed. While it exists its id is
// in LevelStateManager::activeReactions, which keeps cars from starting happy reactions.
//
// A face value outside the five plays nothing and schedules nothing: that bubble stays.

#include "foundation/data/SharedEnums.h"

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/rendering/SpriteRenderer.h"

#include <string>

class EmojiScript : public engine::Component {
 public:
  engine::Handle<engine::Animator> emojiAnimator;  // the object's own unless set
  engine::Handle<engine::SpriteRenderer> emojiSpriteRenderer;
  Ulvren::EmojiType emojiType = Ulvren::EmojiType::Sad;  // kept with the data, not read
  Ulvren::EmojiBackgroundType emojiBackgroundType = Ulvren::EmojiBackgroundType::none;

  // The state name of a face, or "" for a value outside the five.
  static std::string StateOf(Ulvren::EmojiType emojiType);

  // Handler of OnSetReactionSettings.
  void setEmojiCanvasSettings(int instanceID, Ulvren::EmojiType emojiType, engine::Color backgroundColor,
                              Ulvren::EmojiBackgroundType emojiBackgroundType);
  // Handler of OnSetSpeechSettings.
  void setEmojiCanvasSettings(int instanceID, const std::string& speech, engine::Color backgroundColor,
                              engine::Color textColor, Ulvren::EmojiBackgroundType emojiBackgroundType);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Listen(bool reaction, bool speech);
  bool listed_ = false;
};
