/*
 * Copies the colour record and pictures out of a car template through a short-lived instance, and
 * answers a bad key or a template without a car with a warning and false.
 */
#include "puzzle/car/CarTemplateRecord.h"

#include "engine/scene/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

bool CarTemplateRecord::Read(const std::string& templateKey, CarTemplateRecord& record) {
  engine::Engine& eng = engine::Engine::Get();
  engine::Assets& assets = eng.assets();
  if (templateKey.empty() || !assets.HasTemplate(templateKey)) {
    engine::Log::Warning("no car template named \"{}\"", templateKey);
    return false;
  }
  engine::AssetHandle<engine::ObjectTemplate> load = assets.LoadAsync<engine::ObjectTemplate>(templateKey);
  const engine::ObjectTemplate* loaded = load.WaitForCompletion();
  bool found = false;
  if (loaded != nullptr) {
    engine::Object& holder = eng.CreateObject("Car template probe");
    // Has to come before the build: a probe that woke would take the defaults meant for the next
    // entering car.
    holder.SetActive(false);
    engine::Object& probe = eng.Instantiate(loaded->builder, &holder);
    // Without a car the caller's record keeps the values it came with.
    if (const CarController* car = probe.GetComponent<CarController>()) {
      record.color = car->Color;
      record.topToBottomSprite = car->topToBottomSprite;
      record.rightToLeftSprite = car->rightToLeftSprite;
      record.bottomToTopSprite = car->bottomToTopSprite;
      found = true;
    }
    eng.Destroy(&holder);
  }
  assets.Release(load);
  if (!found) engine::Log::Warning("the template \"{}\" holds no car", templateKey);
  return found;
}
