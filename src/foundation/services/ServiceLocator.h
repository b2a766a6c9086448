#pragma once
// The registry of the run-long services, found by type. Start-up fills it once; nothing removes
// a service while the game runs.
//
//   ServiceLocator::Init();
//   ServiceLocator::Register(std::make_shared<StatManager>());   // owned by the registry
//   ServiceLocator::Register(*serverConnection);                 // a component: only referred to
//   auto& stats = ServiceLocator::Find<StatManager>();
//
// Find walks the services in registration order and answers the first that is a T (its class, a
// subclass or an implementer); with none it throws ServiceNotFoundError, "Service of type '{0}'
// could not be found.", which the engine logs where it catches it. Register and Find before Init
// (or after Clear) are usage errors and throw ServiceLocatorError.

#include "foundation/services/IService.h"

#include "engine/core/Handle.h"
#include "engine/core/Log.h"

#include <concepts>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

class ServiceLocatorError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ServiceNotFoundError : public std::runtime_error {
 public:
  explicit ServiceNotFoundError(const std::string& typeName);
  const std::string& typeName() const { return typeName_; }

 private:
  std::string typeName_;
};

class ServiceLocator {
 public:
  // Creates the registry unless one exists; a second call keeps the services registered.
  static void Init();
  static bool IsInited();
  // Drops the registry and its services.
  static void Clear();

  // Appends a service the registry owns; no duplicate check.
  static void Register(std::shared_ptr<IService> service);
  // Appends a scene component; the registry only refers to it, and once the component is
  // destroyed it counts as absent.
  template <class T>
    requires std::derived_from<T, IService> && std::derived_from<T, engine::SceneEntity>
  static void Register(T& component) {
    Entry e;
    e.service = &component;
    e.component = static_cast<engine::SceneEntity&>(component).weak_from_this();
    Append(std::move(e));
  }

  // The first registered T; throws ServiceNotFoundError when there is none.
  template <class T>
  static T& Find() {
    if (T* found = TryFind<T>()) return *found;
    throw ServiceNotFoundError(ServiceTypeName<T>());
  }
  // The first registered T, or nullptr.
  template <class T>
  static T* TryFind() {
    for (IService* s : Services())
      if (T* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }

  // The first registered T, or nullptr after writing the missing-service error to the log (also
  // before Init): for callers that go on without the service.
  template <class T>
  static T* FindOrLog() {
    T* found = IsInited() ? TryFind<T>() : nullptr;
    if (!found) engine::Log::Error(ServiceNotFoundError(ServiceTypeName<T>()).what());
    return found;
  }

  // The name a service type goes by in error texts.
  template <class T>
  static std::string ServiceTypeName() {
    if constexpr (requires { T::ServiceName; }) return std::string(T::ServiceName);
    else return Demangle(typeid(T).name());
  }

 private:
  struct Entry {
    std::shared_ptr<IService> owned;
    IService* service = nullptr;
    std::weak_ptr<engine::SceneEntity> component;  // set for components
  };

  static void Append(Entry entry);
  // The services present now, in registration order.
  static std::vector<IService*> Services();
  static std::string Demangle(const char* name);

  std::vector<Entry> services_;
  static std::unique_ptr<ServiceLocator> instance;
};
