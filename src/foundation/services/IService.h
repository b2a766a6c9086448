#pragma once
// The mark of a run-long service kept in the service registry.
//
// A service may name itself for error texts with
//   static constexpr std::string_view ServiceName = "ServerConnection";
// otherwise the registry names it by its class name.

class IService {
 public:
  virtual ~IService() = default;
};
