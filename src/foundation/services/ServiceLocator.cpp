/*
 * Keeps the services in one list in order of registration and hands out the ones present now as
 * plain pointers. The header's templates search that snapshot with dynamic_cast, so registering a
 * type twice leaves the earlier entry as the answer.
 */
#include "foundation/services/ServiceLocator.h"

#include <cxxabi.h>

#include <cstdlib>

std::unique_ptr<ServiceLocator> ServiceLocator::instance;

ServiceNotFoundError::ServiceNotFoundError(const std::string& typeName)
    : std::runtime_error("Service of type '" + typeName + "' could not be found."), typeName_(typeName) {}

void ServiceLocator::Init() {
  if (!instance) instance = std::make_unique<ServiceLocator>();
}

bool ServiceLocator::IsInited() { return instance != nullptr; }

void ServiceLocator::Clear() { instance.reset(); }

void ServiceLocator::Register(std::shared_ptr<IService> service) {
  Entry e;
  // Taken before the move below, which leaves the parameter null.
  e.service = service.get();
  e.owned = std::move(service);
  Append(std::move(e));
}

void ServiceLocator::Append(Entry entry) {
  if (!instance) throw ServiceLocatorError("ServiceLocator: Register before Init");
  if (!entry.service) throw ServiceLocatorError("ServiceLocator: Register without a service");
  instance->services_.push_back(std::move(entry));
}

std::vector<IService*> ServiceLocator::Services() {
  if (!instance) throw ServiceLocatorError("ServiceLocator: Find before Init");
  std::vector<IService*> out;
  out.reserve(instance->services_.size());
  for (const Entry& e : instance->services_) {
    // No owner means a scene component. Another holder can keep the memory of a destroyed
    // component alive, so a successful lock alone does not prove it present.
    if (!e.owned) {
      auto component = e.component.lock();
      if (!component || component->isDestroyed()) continue;
    }
    out.push_back(e.service);
  }
  return out;
}

std::string ServiceLocator::Demangle(const char* name) {
  int status = 0;
  char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = (status == 0 && text) ? text : name;
  // __cxa_demangle allocates its result with malloc; freeing null after a failure does nothing.
  std::free(text);
  return result;
}
