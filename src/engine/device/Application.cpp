/*
 * Holds the application's state in one process-wide object and passes quit, frame rate and pause
 * on to the engine when one exists. Without an engine, quit and the frame rate are kept in that
 * object alone. Addresses and intents are checked, logged and added to lists. The object is built
 * on first use and lasts until the program ends, so references from the getters stay valid, though
 * Reset changes what they hold.
 */
#include "engine/device/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace engine {

namespace {

struct AppState {
  bool quitRequested = false;
  std::vector<std::string> urls;
  std::vector<Intent> intents;
  std::set<std::string> missingApps;
  int frameRateWithoutEngine = -1;
  std::string platform = "Android";
  std::string identifier = "com.kavonel.zurazor";
  std::string version = "1.0";
  bool paused = false;
};

AppState& State() {
  static AppState s;
  return s;
}

// A scheme of letters, digits, '+', '-' or '.' before ':', and nothing that could split or
// disguise the address once handed to the system.
bool IsSafeAddress(const std::string& url) {
  if (url.empty() || url.size() > 4096) return false;
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  // The whole address is scanned, not just the scheme; bytes from 0x80 up pass, so UTF-8 text is
  // accepted.
  return std::none_of(url.begin(), url.end(), [](char ch) {
    unsigned char c = static_cast<unsigned char>(ch);
    return c <= 0x20 || c == 0x7f;
  });
}

}  // namespace

void Application::Quit() {
  if (Engine::Exists()) {
    Engine::Get().Quit();
  } else {
    State().quitRequested = true;
  }
}

// A quit remembered without an engine is not seen while an engine exists.
bool Application::quitRequested() {
  return Engine::Exists() ? Engine::Get().quitRequested() : State().quitRequested;
}

bool Application::OpenURL(const std::string& url) {
  if (!IsSafeAddress(url)) {
    Log::Warning("Application.OpenURL refused an invalid address");
    return false;
  }
  State().urls.push_back(url);
  Log::Info("Application.OpenURL: {}", url);
  return true;
}

const std::vector<std::string>& Application::openedUrls() { return State().urls; }

bool Application::StartIntent(const Intent& intent) {
  // Data may be empty, but when present it must pass the same check as in OpenURL.
  if (intent.action.empty() || (!intent.data.empty() && !IsSafeAddress(intent.data))) {
    Log::Warning("Application.StartIntent refused an invalid intent");
    return false;
  }
  if (!IsAppInstalled(intent.package)) {
    Log::Info("Application.StartIntent: no app '{}' to start {}", intent.package, intent.action);
    return false;
  }
  State().intents.push_back(intent);
  Log::Info("Application.StartIntent: {} {} ({})", intent.action, intent.data, intent.package);
  return true;
}

const std::vector<Intent>& Application::startedIntents() { return State().intents; }

void Application::SetAppInstalled(const std::string& package, bool installed) {
  if (installed) {
    State().missingApps.erase(package);
  } else {
    State().missingApps.insert(package);
  }
}

// The set holds only packages marked missing, so a name never marked, even an empty one, counts as
// installed.
bool Application::IsAppInstalled(const std::string& package) { return State().missingApps.count(package) == 0; }

int Application::targetFrameRate() {
  return Engine::Exists() ? Engine::Get().time().targetFrameRate : State().frameRateWithoutEngine;
}

// Stored in both places so the target still reads back once the engine is gone; a value written
// straight to the engine's time is not copied here.
void Application::SetTargetFrameRate(int framesPerSecond) {
  State().frameRateWithoutEngine = framesPerSecond;
  if (Engine::Exists()) Engine::Get().time().targetFrameRate = framesPerSecond;
}

const std::string& Application::platform() { return State().platform; }
void Application::SetPlatform(std::string platform) { State().platform = std::move(platform); }
bool Application::isMobilePlatform() { return State().platform == "Android" || State().platform == "IPhonePlayer"; }
const std::string& Application::identifier() { return State().identifier; }
void Application::SetIdentifier(std::string identifier) { State().identifier = std::move(identifier); }
const std::string& Application::version() { return State().version; }
void Application::SetVersion(std::string version) { State().version = std::move(version); }

void Application::SetPaused(bool paused) {
  if (State().paused == paused) return;
  // Set before the engine is told, so a listener that reads isPaused sees the new value and a
  // repeated call from it returns early.
  State().paused = paused;
  Log::Info("Application {}", paused ? "paused" : "resumed");
  if (Engine::Exists()) Engine::Get().SendApplicationPause(paused);
}

bool Application::isPaused() { return State().paused; }

// Sends no resume notice and leaves a live engine's frame rate as it is.
void Application::Reset() { State() = AppState{}; }

}  // namespace engine
