#pragma once
// Opens and closes the screens that are not part of a scene's fixed layout: full-screen panels on
// a stack, popups and modals each in a queue that shows one screen at a time, and answers the
// back key.
//
// A screen is opened by its class: the asset service builds the template registered under the
// class's name (or under T::ScreenName when the class gives one) as a child of the running
// scene's object tagged "PanelCanvas", and the screen's T component is queued or pushed:
//
//   Popup_Settings* settings = ClientCoordinator::Instance()->OpenPopup<Popup_Settings>();
//   if (settings) settings->Setup(...);
//
// In each queue only the front screen is active; the others wait deactivated and the next one
// shows when the front one closes. A screen whose object is gone (its scene unloaded, or it was
// destroyed by other means) is dropped from its queue or the stack, and the next one shows. A
// template that cannot be built, or that lacks a T, is logged and nothing is queued.
//
// The back key, one thing per press: the newest handler of the bus's back-button stack when one
// is pushed; otherwise, in the menu, the front popup closes; otherwise the scene's navigation
// controller shows its quit panel, and in the start-up scene the game quits.
//
// One for the whole run: the first instance keeps its object across scenes, a later one removes
// its whole object.

#include "foundation/navigation/Modal.h"
#include "foundation/navigation/Panel.h"
#include "foundation/navigation/Popup.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <deque>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

class ClientCoordinator : public engine::Component {
 public:
  static constexpr const char* panelCanvasTag = "PanelCanvas";
  static constexpr const char* mainCameraTag = "MainCamera";

  // The live coordinator, or nullptr.
  static ClientCoordinator* Instance() { return instance_.Get(); }

  // Back-key presses in the menu while no popup waits; back to 0 two seconds after the last one.
  int backBtnTryCounter = 0;
  int backBtnTry = 3;
  float backBtnCancelTimer = 2;
  // The screens opened last.
  engine::Handle<Panel> currentPanel;
  engine::Handle<Popup> currentPopup;
  engine::Handle<Modal> currentModal;

  // Builds the screen and pushes it (panels) or queues it; nullptr (logged) when it cannot be built.
  template <class T>
  T* OpenPanel();
  template <class T>
  T* OpenPopup();
  template <class T>
  T* OpenModal();

  // Takes `panel` off the stack, wherever it stands, logs the panels left (top first) and
  // releases its object. False (logged) when the panel is not on the stack; it is released anyway.
  bool Back(Panel& panel);
  // Closes the front popup and shows the next one; false (logged) with no popup queued.
  bool Back();
  // The same for the modal queue.
  bool BackModal();
  void ResetBackBtn() { backBtnTryCounter = 0; }

  // What one press of the back key does (see above).
  void OnBackKey();

  // The live screens: panels from the bottom of the stack up, queues from the front.
  std::vector<Panel*> panels() const;
  std::vector<Popup*> popups() const;
  std::vector<Modal*> modals() const;

  // The key a screen class's template is registered under.
  template <class T>
  static std::string ScreenKey() {
    if constexpr (requires { T::ScreenName; }) return std::string(T::ScreenName);
    else return ClassName(typeid(T));
  }
  // The name of a class without its namespaces.
  static std::string ClassName(const std::type_info& type);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  enum class Kind { Panel, Popup, Modal };

  // Builds the template under `key` below the panel canvas; nullptr (logged) when it cannot.
  engine::Object* CreateScreen(const std::string& key, Kind kind);
  // A built screen without the expected component: logged and released.
  void Discard(engine::Object& screen, const std::string& key, const char* component);
  void Release(engine::Object& screen);
  void Push(Panel& panel);
  void Queue(Popup& popup);
  void Queue(Modal& modal);
  // Drops the entries whose screen is gone; when the one on view went, the next one shows.
  template <class S>
  static void Prune(std::deque<engine::Handle<S>>& queue);
  template <class S>
  bool CloseFront(std::deque<engine::Handle<S>>& queue, const char* what);
  void PrunePanels();
  void LogPanels() const;

  static inline engine::Handle<ClientCoordinator> instance_;
  engine::ObjectHandle panelCanvas_;
  std::vector<engine::Handle<Panel>> panelStack_;  // bottom first
  std::deque<engine::Handle<Popup>> popupQueue_;
  std::deque<engine::Handle<Modal>> modalQueue_;
};

template <class T>
T* ClientCoordinator::OpenPanel() {
  static_assert(std::is_base_of_v<Panel, T>, "panels derive from Panel");
  const std::string key = ScreenKey<T>();
  engine::Object* screen = CreateScreen(key, Kind::Panel);
  if (screen == nullptr) return nullptr;
  T* panel = screen->GetComponent<T>();
  if (panel == nullptr) {
    Discard(*screen, key, "panel");
    return nullptr;
  }
  Push(*panel);
  return panel;
}

template <class T>
T* ClientCoordinator::OpenPopup() {
  static_assert(std::is_base_of_v<Popup, T>, "popups derive from Popup");
  const std::string key = ScreenKey<T>();
  engine::Object* screen = CreateScreen(key, Kind::Popup);
  if (screen == nullptr) return nullptr;
  T* popup = screen->GetComponent<T>();
  if (popup == nullptr) {
    Discard(*screen, key, "popup");
    return nullptr;
  }
  Queue(static_cast<Popup&>(*popup));
  return popup;
}

template <class T>
T* ClientCoordinator::OpenModal() {
  static_assert(std::is_base_of_v<Modal, T>, "modals derive from Modal");
  const std::string key = ScreenKey<T>();
  engine::Object* screen = CreateScreen(key, Kind::Modal);
  if (screen == nullptr) return nullptr;
  T* modal = screen->GetComponent<T>();
  if (modal == nullptr) {
    Discard(*screen, key, "modal");
    return nullptr;
  }
  Queue(static_cast<Modal&>(*modal));
  return modal;
}
