#pragma once
// The no-internet notice: a message that closes itself after some seconds. Notices queue like
// every modal; each one's seconds count from when it shows.

#include "foundation/navigation/Modal.h"

#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

#include <string>

class Modal_NoInternet : public Modal {
 public:
  // The notice's box holds lines of about this many letters at the body size.
  static constexpr size_t kLineLetters = 36;
  // The notice a failed ad or an unreachable network shows, in the menu and in a level.
  static constexpr const char* kMessage = "مشکل در ارتباط با اینترنت";
  static constexpr float kSeconds = 2.0f;

  engine::Handle<engine::Text> Text;

  // Opens a notice through the screen coordinator (nothing without one).
  static void Show(const std::string& message, float seconds);

  void Setup(const std::string& message, float delay);
  void Close() override;

 protected:
  void OnEnable() override;

 private:
  void StartCountdown();
  float delay_ = -1;
  bool closed_ = false;
};
