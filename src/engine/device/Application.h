#pragma once
// The running application: quitting, opening addresses and store apps, the frame-rate target,
// the platform, and the device's pause and resume notices.
//
// Headless, nothing leaves the machine: opened addresses and started intents are kept in lists
// that tests read, and each is logged at info. Process-wide; tests clear it with Reset().

#include "engine/core/Signal.h"

#include <string>
#include <vector>

namespace engine {

// An Android intent: an action ("android.intent.action.VIEW"), its data (an address) and the
// package of the app that should take it.
struct Intent {
  std::string action;
  std::string data;
  std::string package;
  bool operator==(const Intent&) const = default;
};

class Application {
 public:
  static constexpr const char* kActionView = "android.intent.action.VIEW";
  static constexpr const char* kActionEdit = "android.intent.action.EDIT";

  // Ends the run through the live engine (its quit notice goes out); remembered when no engine is live.
  static void Quit();
  static bool quitRequested();

  // Opens an address in the device's browser or the app that handles it. An address without a
  // scheme ("name:"), or with spaces or control characters, is refused (false, logged).
  static bool OpenURL(const std::string& url);
  static const std::vector<std::string>& openedUrls();

  // Starts an intent; false when the package is not installed (see SetAppInstalled) or the
  // intent has no action or an unsafe address.
  static bool StartIntent(const Intent& intent);
  static const std::vector<Intent>& startedIntents();
  // Every package counts as installed unless marked missing here.
  static void SetAppInstalled(const std::string& package, bool installed);
  static bool IsAppInstalled(const std::string& package);

  // The frame-rate target (-1: the platform's default), kept in the live engine's time.
  static int targetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);

  // "Android" unless set.
  static const std::string& platform();
  static void SetPlatform(std::string platform);
  static bool isMobilePlatform();
  static const std::string& identifier();
  static void SetIdentifier(std::string identifier);
  static const std::string& version();
  static void SetVersion(std::string version);

  // The device sends the app to the background (true) or back to the front (false): the live
  // engine tells its components and listeners (Engine::applicationPause). Repeats are ignored.
  static void SetPaused(bool paused);
  static bool isPaused();
  static bool isFocused() { return !isPaused(); }

  static void Reset();
};

}  // namespace engine
