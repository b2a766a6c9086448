/*
 * Runs a short-lived bubble that plays one face and then destroys its object. Awake subscribes to
 * both settings events and lists the object's id in the level's activeReactions; the settings that
 * carry this id start the animation and a timer for its length. OnDestroy drops the subscriptions
 * and takes the id off the list, so the entry lasts as long as the bubble.
 */
#include "puzzle/reactions/EmojiScript.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace {

using ReactionHandler = void (EmojiScript::*)(int, Ulvren::EmojiType, engine::Color, Ulvren::EmojiBackgroundType);
using SpeechHandler = void (EmojiScript::*)(int, const std::string&, engine::Color, engine::Color,
                                            Ulvren::EmojiBackgroundType);
// Both handlers share one name, so these typed constants pick the overload, and Subscribe and
// Unsubscribe are sure to be given the same one.
constexpr ReactionHandler kReaction = &EmojiScript::setEmojiCanvasSettings;
constexpr SpeechHandler kSpeech = &EmojiScript::setEmojiCanvasSettings;

}  // namespace

// The returned texts must match the animator's state names exactly, because they are passed
// straight to Play.
std::string EmojiScript::StateOf(Ulvren::EmojiType type) {
  switch (type) {
    case Ulvren::EmojiType::Sad: return "Sad";
    case Ulvren::EmojiType::Angry: return "Angry";
    case Ulvren::EmojiType::Happy: return "Happy";
    case Ulvren::EmojiType::Satisfied: return "Satisfied";
    case Ulvren::EmojiType::Crying: return "Crying";
  }
  return {};
}

void EmojiScript::Awake() {
  if (!emojiAnimator.IsValid()) emojiAnimator = engine::MakeHandle(GetComponent<engine::Animator>());
  if (!emojiSpriteRenderer.IsValid()) emojiSpriteRenderer = engine::MakeHandle(GetComponent<engine::SpriteRenderer>());
  Listen(true, true);
  if (LevelStateManager* level = LevelStateManager::Instance()) {
    level->activeReactions.push_back(gameObject().GetInstanceID());
    // Remembers that the id was really added; a bubble made without a level has nothing to take
    // out later.
    listed_ = true;
  }
}

void EmojiScript::OnDestroy() {
  Listen(false, false);
  if (!listed_) return;
  listed_ = false;
  if (LevelStateManager* level = LevelStateManager::Instance()) {
    auto& list = level->activeReactions;
    // Looked up again by id, since other bubbles may have come and gone and shifted the positions.
    if (auto own = std::find(list.begin(), list.end(), gameObject().GetInstanceID()); own != list.end()) list.erase(own);
  }
}

void EmojiScript::Listen(bool reaction, bool speech) {
  EventBroker::OnSetReactionSettings.Unsubscribe(this, kReaction);
  EventBroker::OnSetSpeechSettings.Unsubscribe(this, kSpeech);
  if (reaction) EventBroker::OnSetReactionSettings.Subscribe(this, kReaction);
  if (speech) EventBroker::OnSetSpeechSettings.Subscribe(this, kSpeech);
}

void EmojiScript::setEmojiCanvasSettings(int instanceID, Ulvren::EmojiType type, engine::Color,
                                         Ulvren::EmojiBackgroundType) {
  // The event reaches all listening bubbles, so each one picks out its own settings by id.
  if (instanceID != gameObject().GetInstanceID()) return;
  // One face per bubble: a second request with this id would otherwise restart the animation and
  // schedule another end.
  EventBroker::OnSetReactionSettings.Unsubscribe(this, kReaction);
  const std::string state = StateOf(type);
  if (state.empty()) {
    // No face to show: a bubble left standing would hold every car's happy face for good.
    engine::Log::Warning("a reaction bubble was asked for an unknown face {}", static_cast<int>(type));
    engine().Destroy(&gameObject());
    return;
  }
  float length = 0;
  if (engine::Animator* animator = emojiAnimator.Get()) {
    animator->Play(state);
    // Read after Play, so that it is the length of the face just started. Without an animator it
    // stays 0 and the bubble ends with no delay of its own.
    length = animator->currentStateLength();
  }
  Invoke("EmojiEnd", length, [this] { engine().Destroy(&gameObject()); });
}

// Speech only hides the face. It starts no timer, and the reaction subscription stays, so a later
// reaction event can still play and end the bubble.
void EmojiScript::setEmojiCanvasSettings(int instanceID, const std::string&, engine::Color, engine::Color,
                                         Ulvren::EmojiBackgroundType) {
  if (instanceID != gameObject().GetInstanceID()) return;
  if (engine::SpriteRenderer* face = emojiSpriteRenderer.Get()) face->SetEnabled(false);
  EventBroker::OnSetSpeechSettings.Unsubscribe(this, kSpeech);
}
