/*
 * Fills the tutorial's dialogue box from one event: text, skip button, box size and picture. The
 * handler works in that order, and each part is left alone when its widget or key is missing. The
 * box size is changed by relative steps, so bandShown_ remembers which size is in force. A picture
 * key comes either from the caller's icon list, indexed by the level's objective, or from the
 * table of kinds, and the sprite is loaded before the handler returns.
 */
#include "level_screen/tutorial/DialogueBoxBtn.h"

#include "engine/ui/RectTransform.h"

#include "puzzle/states/LevelStateManager.h"

#include "foundation/events/EventBroker.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/rendering/Sprite.h"
#include "engine/scene/Assets.h"

#include <fmt/format.h>

using Ulvren::DialogueBoxImage;

namespace {

// Pairs a kind with a pointer to the member that holds its key, so the one static table serves
// every box and reads the keys that box has now.
struct PictureRow {
  DialogueBoxImage kind;
  std::string DialogueBoxBtn::*sprite;
};

const PictureRow kPictures[] = {
    {DialogueBoxImage::Father, &DialogueBoxBtn::fatherIcon},
    {DialogueBoxImage::Garden, &DialogueBoxBtn::gardenIcon},
    {DialogueBoxImage::Cone, &DialogueBoxBtn::coneIcon},
    {DialogueBoxImage::Smog, &DialogueBoxBtn::smogIcon},
    {DialogueBoxImage::Rotate, &DialogueBoxBtn::rotateIcon},
    {DialogueBoxImage::Sleep, &DialogueBoxBtn::sleepingIcon},
    {DialogueBoxImage::Tarp, &DialogueBoxBtn::tarpIcon},
    {DialogueBoxImage::LockSign, &DialogueBoxBtn::lockSignIcon},
    {DialogueBoxImage::Multiplelock, &DialogueBoxBtn::multiplelockIcon},
    {DialogueBoxImage::Snow, &DialogueBoxBtn::snowIcon},
    {DialogueBoxImage::carLock, &DialogueBoxBtn::carLockIcon},
    {DialogueBoxImage::Gate, &DialogueBoxBtn::gateIcon},
    {DialogueBoxImage::Grass, &DialogueBoxBtn::grassIcon},
    {DialogueBoxImage::WreckCar, &DialogueBoxBtn::wreckCarIcon},
    {DialogueBoxImage::SleepCar, &DialogueBoxBtn::sleepCarIcon},
    {DialogueBoxImage::RollerCar, &DialogueBoxBtn::rollerCarIcon},
};

}  // namespace

void DialogueBoxBtn::OnEnable() {
  EventBroker::SetDialogueBoxSettings.Subscribe(this, &DialogueBoxBtn::SetTutorialDialogueBoxSettings);
}

void DialogueBoxBtn::OnDisable() {
  EventBroker::SetDialogueBoxSettings.Unsubscribe(this, &DialogueBoxBtn::SetTutorialDialogueBoxSettings);
}

std::string DialogueBoxBtn::PictureOf(DialogueBoxImage kind) const {
  for (const PictureRow& row : kPictures)
    if (row.kind == kind) return this->*row.sprite;
  // A kind without a row gives an empty key, which the caller takes as leaving the picture
  // unchanged.
  return {};
}

void DialogueBoxBtn::SetTutorialDialogueBoxSettings(const std::string& text, bool btnEnabled, DialogueBoxImage imageType,
                                                    const std::vector<bus::SpriteRef>& icons) {
  if (engine::Text* box = TextBox.Get())
    for (const TutorialDialogue& dialogue : dialogueTexts)
      if (dialogue.name == text) box->SetText(dialogue.Text);
  if (engine::Object* skip = button.Get()) skip->SetActive(btnEnabled);
  // The size changes only when the button's visibility flips; without this check, two steps in a
  // row with a button would grow the box twice.
  if (buttonBand > 0 && btnEnabled != bandShown_) {
    bandShown_ = btnEnabled;
    // With a buttonBand of 80, showing the button adds 80 to the height and moves the text up 40;
    // hiding it takes off the same amounts. buttonBand must therefore not change while the band is
    // shown.
    const float grow = btnEnabled ? buttonBand : -buttonBand;
    engine::RectTransform& frame = engine::RectTransform::Of(gameObject());
    frame.SetSizeDelta(frame.sizeDelta() + engine::Vec2{0, grow});
    if (engine::Text* label = TextBox.Get()) {
      engine::RectTransform& text = engine::RectTransform::Of(label->gameObject());
      text.SetAnchoredPosition(text.anchoredPosition() + engine::Vec2{0, grow / 2});
    }
  }

  LevelStateManager* level = LevelStateManager::Instance();
  std::string key;
  if (imageType == DialogueBoxImage::ObjectiveImage) {
    // The objective's numeric value is the index into icons. Without a level the index is set to
    // icons.size(), which fails the range check below and leaves the key empty; a value past the
    // list ends the same way.
    const size_t at = level != nullptr ? static_cast<size_t>(level->currentLevelObjective) : icons.size();
    if (at < icons.size()) key = icons[at];
  } else {
    key = PictureOf(imageType);
  }
  if (key.empty()) return;
  engine::AssetHandle<engine::Sprite> load = engine().assets().LoadAsync<engine::Sprite>(key);
  // Blocks until the load has finished, so the picture changes in the same call as the text.
  const engine::Sprite* sprite = load.WaitForCompletion();
  // The level's list takes the handle instead of it being released here, so the sprite's load is
  // held beyond this call.
  if (level != nullptr) level->loadedAssets.push_back(load);
  else engine().assets().Release(load);
  if (engine::Image* picture = image.Get(); picture != nullptr && sprite != nullptr)
    picture->SetSprite(sprite->name, sprite->size);
}

void DialogueBoxBtn::SkipDialogue() {
  // The reset comes first because it removes the current step; applying then lays out the next
  // one.
  EventBroker::CallResetTutorialSettings();
  EventBroker::CallApplyTutorialSettings();
}

std::string DialogueBoxBtn::Describe() const {
  const engine::Text* box = TextBox.Get();
  return fmt::format("\"{}\"{}", box != nullptr ? box->text() : std::string(),
                     button.Get() != nullptr && button.Get()->activeSelf() ? " with its button" : "");
}
