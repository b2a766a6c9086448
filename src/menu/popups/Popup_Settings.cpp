/*
 * Flips the music and sound-effect switches, keeps them in the stored preferences and opens a mail
 * to support. The preferences hold the only copy of each switch: the toggles read and rewrite
 * them, and AudioIconCheck draws the icons from them when the popup is opened.
 */
#include "menu/popups/Popup_Settings.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/ClientCoordinator.h"
#include "online/OnlinePlatform.h"

#include "engine/core/Log.h"
#include "engine/device/Application.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

namespace {

// The keys store "off": 1 is muted, and a key never written reads 0, so sound starts on.
bool IsOff(const char* key) { return engine::Storage::Prefs().GetInt(key, 0) == 1; }

void Show(const engine::Handle<engine::Image>& icon, const std::string& sprite) {
  if (engine::Image* image = icon.Get()) image->SetSprite(sprite);
}

}  // namespace

void Popup_Settings::AudioIconCheck() {
  Show(musicIcon, IsOff(musicOffKey) ? musicOffSprite : musicOnSprite);
  Show(sfxIcon, IsOff(sfxOffKey) ? sfxOffSprite : sfxOnSprite);
}

void Popup_Settings::MusicOff() {
  const bool wasOff = IsOff(musicOffKey);
  Show(musicIcon, wasOff ? musicOnSprite : musicOffSprite);
  // Written before the event is raised, so a handler that reads the key finds the new state. The
  // event goes out for both directions.
  engine::Storage::Prefs().SetInt(musicOffKey, wasOff ? 0 : 1);
  EventBroker::CallMusicOff();
  EventBroker::CallPlaySound("CLICK-1");
}

void Popup_Settings::SFXOff() {
  if (IsOff(sfxOffKey)) {
    Show(sfxIcon, sfxOnSprite);
    engine::Storage::Prefs().SetInt(sfxOffKey, 0);
  } else {
    Show(sfxIcon, sfxOffSprite);
    engine::Storage::Prefs().SetInt(sfxOffKey, 1);
    // Raised only when switching off; switching on just changes the key and the icon.
    EventBroker::CallSoundOff();
  }
  EventBroker::CallPlaySound("CLICK-1");
}

void Popup_Settings::SupportButton() {
  EventBroker::CallPlaySound("CLICK-1");
  std::shared_ptr<OnlinePlatform> platform = OnlinePlatform::Current();
  // With no platform or no settings the address stays empty, and the press ends in a warning.
  const std::string address = platform && platform->settings ? platform->settings->GetString("stores.supportMail") : "";
  if (address.empty()) {
    engine::Log::Warning("settings: no support address is set");
    return;
  }
  engine::Application::OpenURL("mailto:" + address);
}

void Popup_Settings::Close() {
  // Repeated calls stop here, so the click plays once and the base Close runs once.
  if (closed_) return;
  closed_ = true;
  EventBroker::CallPlaySound("CLICK-1");
  Popup::Close();
}

void SettingsUI::OpenSettings() {
  ClientCoordinator* screens = ClientCoordinator::Instance();
  if (screens == nullptr) return;
  if (Popup_Settings* settings = screens->OpenPopup<Popup_Settings>()) settings->AudioIconCheck();
}
