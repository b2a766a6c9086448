/*
 * Builds screens on the running scene's canvas, tracks them by handle and decides what a back
 * press closes. The open templates in the header call CreateScreen, then Push or Queue; closing
 * goes through Back or BackModal to Release. Because scenes can take their screens with them, the
 * handles may go stale at any time, so Update and the opening and closing paths prune before they
 * trust a front or top entry. Popups and modals share the queue templates but not a queue, so one
 * of each can be active together.
 */
#include "foundation/navigation/ClientCoordinator.h"

#include "foundation/events/EventBroker.h"
#include "foundation/navigation/NavigationController.h"
#include "foundation/navigation/SceneNames.h"

#include "engine/device/Application.h"
#include "engine/scene/Assets.h"
#include "engine/rendering/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Strips everything up to the last "::", so ui::Popup_Settings gives "Popup_Settings". If
// demangling fails, the raw type name is used instead.
std::string ClientCoordinator::ClassName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer that the caller owns, hence std::free as the
  // deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Namespaces go; template arguments would keep theirs, but screens are plain classes.
  if (size_t colons = name.rfind("::"); colons != std::string::npos) name = name.substr(colons + 2);
  return name;
}

// ---------------------------------------------------------------- lifecycle

void ClientCoordinator::Awake() {
  if (ClientCoordinator* live = Instance(); live != nullptr && live != this) {
    engine().Destroy(&gameObject());
    return;
  }
  instance_ = engine::MakeHandle(this);
  engine().DontDestroyOnLoad(gameObject());
}

void ClientCoordinator::OnDestroy() {
  // A duplicate removed in Awake also comes through here, and it must not clear the handle of the
  // live instance.
  if (instance_.Get() == this) instance_.Reset();
}

void ClientCoordinator::Update() {
  // Screens of a scene that went are dropped, so that they never hold up the ones behind them.
  Prune(popupQueue_);
  Prune(modalQueue_);
  PrunePanels();
  if (engine::Input::Get().GetKeyDown(engine::Key::Escape)) OnBackKey();
}

// ---------------------------------------------------------------- opening

engine::Object* ClientCoordinator::CreateScreen(const std::string& key, Kind kind) {
  // The coordinator outlives scenes but the canvas need not, so the cached handle is looked up
  // again once it has gone stale.
  if (!panelCanvas_.IsValid()) panelCanvas_ = engine::MakeHandle(engine().FindWithTag(panelCanvasTag));
  engine::Object* canvas = panelCanvas_.Get();
  if (canvas == nullptr) {
    engine::Log::Error("ClientCoordinator: no object tagged \"{}\" in the scene '{}'; '{}' is not opened", panelCanvasTag,
                       engine().activeSceneName(), key);
    return nullptr;
  }
  // Panels are drawn with the scene's main camera: the canvas gets it before the panel is built.
  if (kind == Kind::Panel) {
    engine::Object* cameraObject = engine().FindWithTag(mainCameraTag);
    engine::Camera* camera = cameraObject != nullptr ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    if (camera == nullptr)
      engine::Log::Warning("ClientCoordinator: no camera tagged \"{}\" in the scene '{}' for the panel '{}'",
                           mainCameraTag, engine().activeSceneName(), key);
    if (auto* layer = canvas->GetComponent<engine::Canvas>())
      layer->SetWorldCamera(camera != nullptr ? engine::MakeHandle(camera) : engine::Handle<engine::Camera>());
  }
  engine::Object* screen = engine().assets().Instantiate(key, canvas, true);
  if (screen == nullptr) engine::Log::Error("ClientCoordinator: the screen '{}' could not be opened; nothing is queued", key);
  return screen;
}

void ClientCoordinator::Discard(engine::Object& screen, const std::string& key, const char* component) {
  engine::Log::Error("ClientCoordinator: the template '{}' has no {} component of that class; nothing is queued", key,
                     component);
  Release(screen);
}

// The asset service is asked first, under the object's current name; when it counts no live
// instance or declines the release, the object is destroyed directly.
void ClientCoordinator::Release(engine::Object& screen) {
  engine::Assets& assets = engine().assets();
  if (assets.liveInstanceCount(screen.name()) > 0 && assets.ReleaseInstance(&screen)) return;
  engine().Destroy(&screen);
}

// Unlike the queues, pushing leaves the panels underneath active.
void ClientCoordinator::Push(Panel& panel) {
  PrunePanels();
  currentPanel = engine::MakeHandle(&panel);
  panelStack_.push_back(currentPanel);
  LogPanels();
}

template <class S>
void ClientCoordinator::Prune(std::deque<engine::Handle<S>>& queue) {
  // The front is tested before erasing, because afterwards nothing tells whether the visible
  // screen was the one that went. From [gone, B, C] the queue becomes [B, C] and B is activated;
  // from [A, gone, C] it becomes [A, C] and no screen is touched.
  if (queue.empty() || queue.front().IsValid()) {
    std::erase_if(queue, [](const engine::Handle<S>& entry) { return !entry.IsValid(); });
    return;
  }
  // The screen on view went: the next one waiting takes its place.
  std::erase_if(queue, [](const engine::Handle<S>& entry) { return !entry.IsValid(); });
  if (!queue.empty()) queue.front()->gameObject().SetActive(true);
}

void ClientCoordinator::Queue(Popup& popup) {
  // Pruning first keeps a dead front from making the new popup wait behind nothing. currentPopup
  // is the one opened last, which may still be inactive in the queue.
  Prune(popupQueue_);
  currentPopup = engine::MakeHandle(&popup);
  if (!popupQueue_.empty()) popup.gameObject().SetActive(false);
  popupQueue_.push_back(currentPopup);
}

void ClientCoordinator::Queue(Modal& modal) {
  Prune(modalQueue_);
  currentModal = engine::MakeHandle(&modal);
  if (!modalQueue_.empty()) modal.gameObject().SetActive(false);
  modalQueue_.push_back(currentModal);
}

// ---------------------------------------------------------------- closing

template <class S>
bool ClientCoordinator::CloseFront(std::deque<engine::Handle<S>>& queue, const char* what) {
  Prune(queue);
  if (queue.empty()) {
    engine::Log::Error("ClientCoordinator: no {} is open to close", what);
    return false;
  }
  // The pointer is taken before the pop, since the queue entry is gone by the time the object is
  // released.
  S* front = queue.front().Get();
  queue.pop_front();
  Release(front->gameObject());
  Prune(queue);
  // Prune activates a screen only when it finds a dead front, so a live successor has to be shown
  // here. Closing A in [A, B] leaves B valid but still inactive until this line.
  if (!queue.empty()) queue.front()->gameObject().SetActive(true);
  return true;
}

bool ClientCoordinator::Back() { return CloseFront(popupQueue_, "popup"); }

bool ClientCoordinator::BackModal() { return CloseFront(modalQueue_, "modal"); }

bool ClientCoordinator::Back(Panel& panel) {
  auto own = std::find_if(panelStack_.rbegin(), panelStack_.rend(),
                          [&](const engine::Handle<Panel>& entry) { return entry.Get() == &panel; });
  // Stored now because the erase below invalidates `own`.
  const bool found = own != panelStack_.rend();
  // A reverse iterator's base() lies one element further on, so it is advanced first. In [A, B, C]
  // with `own` at B, own.base() is C and std::next(own).base() is B.
  if (found) panelStack_.erase(std::next(own).base());
  else engine::Log::Error("ClientCoordinator: the panel '{}' is not on the stack", panel.name());
  PrunePanels();
  LogPanels();
  // Released last, as the log lines above still use the panel's name.
  Release(panel.gameObject());
  return found;
}

void ClientCoordinator::PrunePanels() {
  std::erase_if(panelStack_, [](const engine::Handle<Panel>& entry) { return !entry.IsValid(); });
}

void ClientCoordinator::LogPanels() const {
  for (auto it = panelStack_.rbegin(); it != panelStack_.rend(); ++it)
    if (Panel* panel = it->Get()) engine::Log::Info(panel->name());
}

// ---------------------------------------------------------------- the back key

void ClientCoordinator::OnBackKey() {
  if (EventBroker::CallOnBackButtonPressed()) {  // the newest back handler took it
    engine::Log::Info("back button pressed");
    return;
  }
  const std::string scene = engine().activeSceneName();
  // In the menu a waiting popup uses up the press; without one the press is counted and still goes
  // on to the navigation controller.
  if (scene == SceneNames::sMainMenu) {
    Prune(popupQueue_);
    if (!popupQueue_.empty()) {
      Back();
      return;
    }
    ++backBtnTryCounter;
    // A repeated press replaces the pending reset, so the count runs from the latest one. With the
    // two-second default, presses at 0 and 1.5 seconds reset the counter at 3.5, not at 2.
    if (backBtnTryCounter > 1) CancelInvoke("ResetBackBtn");
    Invoke("ResetBackBtn", backBtnCancelTimer, [this] { ResetBackBtn(); });
  }
  engine::Log::Info("back button pressed");
  if (scene == SceneNames::sLoading) {
    engine::Application::Quit();
    return;
  }
  if (NavigationController* navigation = NavigationController::Instance()) navigation->OnUnhandledBackKey();
}

// ---------------------------------------------------------------- what is open

std::vector<Panel*> ClientCoordinator::panels() const {
  // Being const, this cannot prune, so stale entries are skipped. The raw pointers hold only while
  // their screens live.
  std::vector<Panel*> out;
  for (const auto& entry : panelStack_)
    if (Panel* p = entry.Get()) out.push_back(p);
  return out;
}

std::vector<Popup*> ClientCoordinator::popups() const {
  std::vector<Popup*> out;
  for (const auto& entry : popupQueue_)
    if (Popup* p = entry.Get()) out.push_back(p);
  return out;
}

std::vector<Modal*> ClientCoordinator::modals() const {
  std::vector<Modal*> out;
  for (const auto& entry : modalQueue_)
    if (Modal* m = entry.Get()) out.push_back(m);
  return out;
}
