#include "online/ServerConnection.h"

#include "engine/Log.h"

void ServerConnection::GetTime(TimeReceived /*onTimeRecieved*/, Failed onFaill) {
  engine::Log::Info("ServerConnection: no back end to ask for the time yet");
  if (onFaill) onFaill();
}
