#pragma once
// The panel that tells the player the golden reserve has opened. The reserve's unlock pickup
// shows it (it is not one of the coordinator's queued popups), so it closes itself: its close
// button and the back key (through its frame's closing) hide its own object, never another
// popup. While it shows, the map does not pan; the blocker goes however it closes.

#include "foundation/navigation/Popup.h"

class Popup_GoldenReserveUnlock : public Popup {
 public:
  void Close() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
