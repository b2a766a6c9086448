#pragma once
// The settings popup: the music and sound switches (the preferences "MusicOff" and "SfxOff",
// 1 = off) and a mail to the support address (the setting "stores.supportMail").

#include "foundation/navigation/Popup.h"

#include "engine/core/Handle.h"
#include "engine/ui/Image.h"

#include <string>

class Popup_Settings : public Popup {
 public:
  static constexpr const char* musicOffKey = "MusicOff";
  static constexpr const char* sfxOffKey = "SfxOff";

  engine::Handle<engine::Image> musicIcon, sfxIcon;
  std::string musicOnSprite, musicOffSprite, sfxOnSprite, sfxOffSprite;

  void Setup() { AudioIconCheck(); }
  void AudioIconCheck();
  void MusicOff();
  void SFXOff();
  void SupportButton();
  void Close() override;

 private:
  bool closed_ = false;
};

// The settings button of the menu.
class SettingsUI : public engine::Component {
 public:
  void OpenSettings();
};
