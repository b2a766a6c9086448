// Fuzz harness: the planned notifications (notifications.json) as a crash or a hand edit might
// leave them.

#include "FuzzInput.h"

#include "engine/device/LocalNotifications.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::LocalNotifications notifications(fuzz::WriteFile("notifications.json", fuzz::Text(data, size)));
  notifications.Initialize();
  for (const auto& posted : notifications.posted()) (void)notifications.Status(posted.id);
  notifications.Update();
  return 0;
}
