#pragma once
// The police-ad offer of a level in play: the level screen's police-ad button opens the panel
// (only while the level waits for an ordinary tap), whose button asks for the "police" ad; a
// watched ad puts a police car at the head of the car queue. The next-car display then shows the
// car that really enters next: a garage reward car already waiting still comes first.
//
// The component sits on an object that stays active for the whole level, so that it hears the
// ad's answer whether the panel (`policePanel`) is still shown or not; after every answer the
// button works again.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string>

class PoliceAdPanel : public engine::Component {
 public:
  engine::ObjectHandle policePanel;
  bool btnSelected = false;  // the ad was asked for and its answer is awaited

  // The level screen's police-ad button.
  void OpenPanel();
  // The panel's watch-ad button.
  void AdBtn();
  // The panel's close button.
  void ClosePanel();

  // ---- bus handlers
  void policeCarAdEnd();
  void policeCarAdCancel();
  void NoInternet();

  std::string Describe() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Listen(bool on);
  void ShowPanel(bool shown);
};
