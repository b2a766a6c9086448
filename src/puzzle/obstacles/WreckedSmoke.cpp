/*
 * Shows a wreck's damage as smoke. The smokeColors list is both palette and counter: its front is
 * the colour in use, and each OnDestruction signal erases one entry, with the number left choosing
 * the emission rate or the end of the smoke.
 */
#include "puzzle/obstacles/WreckedSmoke.h"

#include "puzzle/obstacles/NearbyDestruction.h"

#include "foundation/events/EventBroker.h"

void WreckedSmoke::Awake() {
  if (!nearbyDestructionScript.IsValid()) nearbyDestructionScript = engine::MakeHandle(GetComponent<NearbyDestruction>());
  EventBroker::OnAllAnimationsEnd.Subscribe(this, &WreckedSmoke::StartSmoke);
  if (NearbyDestruction* nearby = nearbyDestructionScript.Get())
    connection_ = nearby->OnDestruction.Connect([this] { ChangeSmokeLevel(); });
}

void WreckedSmoke::OnDestroy() {
  EventBroker::OnAllAnimationsEnd.Unsubscribe(this, &WreckedSmoke::StartSmoke);
  // The callback captured a bare this, so it must not outlive the component.
  if (NearbyDestruction* nearby = nearbyDestructionScript.Get()) nearby->OnDestruction.Disconnect(connection_);
  connection_ = 0;
}

void WreckedSmoke::StartSmoke() {
  engine::ParticleSystem* smoke = smokeParticle.Get();
  if (smoke == nullptr) return;
  if (!smokeColors.empty()) smoke->SetStartColor(smokeColors.front());
  smoke->SetEmissionRate(kThickSmoke);
  smoke->Play();
}

void WreckedSmoke::ChangeSmokeLevel() {
  // Starting from four colours, the first hit leaves three and thick smoke, the second two and
  // thin smoke, the third one, which stops the smoke and shows the cloud. The last colour is never
  // erased, so front() stays valid.
  if (smokeColors.size() < 2) return;
  smokeColors.erase(smokeColors.begin());
  engine::ParticleSystem* smoke = smokeParticle.Get();
  if (smoke != nullptr) smoke->SetStartColor(smokeColors.front());
  if (smokeColors.size() >= 3) {
    if (smoke != nullptr) smoke->SetEmissionRate(kThickSmoke);
  } else if (smokeColors.size() == 2) {
    if (smoke != nullptr) smoke->SetEmissionRate(kThinSmoke);
  } else {
    if (smoke != nullptr) smoke->Stop();
    if (engine::Object* shown = cloud.Get()) shown->SetActive(true);
  }
}
