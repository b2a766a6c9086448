#pragma once
// The game's client of the back end, a component of the start-up scene that lives for the whole
// run and is found through the service registry.
//
// For now it only takes the server-time request, and answers it with a failure: the full client
// (sign-up, tokens, configuration, shop catalogue and the time itself) comes with the online
// services.

#include "foundation/services/IService.h"

#include "engine/Component.h"

#include <functional>
#include <string>

class ServerConnection : public engine::Component, public IService {
 public:
  // The text of the answer's "server_timestamp": seconds since 1970-01-01 00:00 UTC.
  using TimeReceived = std::function<void(const std::string& serverTimestamp)>;
  using Failed = std::function<void()>;

  // Asks the back end for its time. A good answer goes to `onTimeRecieved`, a refused one to
  // `onFaill`; nobody waits for it.
  virtual void GetTime(TimeReceived onTimeRecieved, Failed onFaill);
};
