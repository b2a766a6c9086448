// The service registry: one registry, registration order, first match by type, and the
// missing-service error.

#include "foundation/services/ServiceLocator.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

namespace {

// Checks the static service registry: its lifetime from Init() to Clear(), lookup by type in
// registration order, and the errors for a missing service or a missing registry. The small
// service types differ in what lookup depends on, namely a name of their own, a base class, or
// being a scene component. Because the registry is shared by the whole process, the fixture clears
// it before and after each test, and a test that needs it calls Init() itself.
class StatService : public IService {
 public:
  static constexpr std::string_view ServiceName = "StatManager";
  int id = 0;
};
class StreakService : public StatService {};
// Declares no ServiceName, so the error text has to fall back on the C++ type name.
class UnnamedService : public IService {};

// A scene component registered as a service.
class ClockComponent : public engine::Component, public IService {};

class ServiceLocatorTest : public ::testing::Test {
 protected:
  void SetUp() override { ServiceLocator::Clear(); }
  void TearDown() override { ServiceLocator::Clear(); }

  template <class T>
  std::shared_ptr<T> Make(int id) {
    auto s = std::make_shared<T>();
    s->id = id;
    return s;
  }
};

TEST_F(ServiceLocatorTest, ExistsFromInitToClear) {
  EXPECT_FALSE(ServiceLocator::IsInited());
  ServiceLocator::Init();
  EXPECT_TRUE(ServiceLocator::IsInited());
  ServiceLocator::Clear();
  EXPECT_FALSE(ServiceLocator::IsInited());
}

TEST_F(ServiceLocatorTest, SecondInitKeepsTheServices) {
  ServiceLocator::Init();
  auto stats = Make<StatService>(1);
  ServiceLocator::Register(stats);
  ServiceLocator::Init();
  // Addresses are compared, so an equal but newly made service would not pass.
  EXPECT_EQ(&ServiceLocator::Find<StatService>(), stats.get());
}

TEST_F(ServiceLocatorTest, FirstMatchInRegistrationOrderWins) {
  ServiceLocator::Init();
  auto streak = Make<StreakService>(1);
  auto stats = Make<StatService>(2);
  ServiceLocator::Register(streak);
  ServiceLocator::Register(stats);
  ServiceLocator::Register(stats);  // no duplicate check
  // A subclass is a StatService too, and it came first.
  EXPECT_EQ(ServiceLocator::Find<StatService>().id, 1);
  EXPECT_EQ(ServiceLocator::Find<StreakService>().id, 1);
  // Each service is an IService, so asking for the base type gives whichever was registered first.
  EXPECT_EQ(&ServiceLocator::Find<IService>(), streak.get());
}

TEST_F(ServiceLocatorTest, MissingServiceErrorNamesTheType) {
  ServiceLocator::Init();
  // The registry is not empty here, so the error comes from no entry matching the type.
  ServiceLocator::Register(Make<StreakService>(1));
  try {
    ServiceLocator::Find<UnnamedService>();
    FAIL() << "found a service never registered";
  } catch (const ServiceNotFoundError& e) {
    EXPECT_STREQ(e.what(), "Service of type '(anonymous namespace)::UnnamedService' could not be found.");
  }
  ServiceLocator::Clear();
  ServiceLocator::Init();
  try {
    ServiceLocator::Find<StatService>();
    FAIL();
  } catch (const ServiceNotFoundError& e) {
    EXPECT_STREQ(e.what(), "Service of type 'StatManager' could not be found.");  // its own name
  }
  // For a missing service TryFind() answers null where Find() throws.
  EXPECT_EQ(ServiceLocator::TryFind<StatService>(), nullptr);
}

// Init() is left out on purpose: after the fixture's Clear() there is no registry to add to or
// search.
TEST_F(ServiceLocatorTest, UseWithoutARegistryIsAnError) {
  EXPECT_THROW(ServiceLocator::Register(Make<StatService>(1)), ServiceLocatorError);
  EXPECT_THROW(ServiceLocator::Find<StatService>(), ServiceLocatorError);
}

TEST_F(ServiceLocatorTest, DestroyedComponentServiceCountsAsAbsent) {
  engine::Engine eng;
  ServiceLocator::Init();
  auto& clock = eng.CreateObject("TimeManager").AddComponent<ClockComponent>();
  // Passed by reference, not by shared pointer: the engine owns the component, and the registry
  // has to notice when it is gone.
  ServiceLocator::Register(clock);
  EXPECT_EQ(ServiceLocator::TryFind<ClockComponent>(), &clock);
  eng.Destroy(&clock.gameObject());
  // Destruction is checked after a frame has been stepped.
  eng.Step(1.0f / 60.0f);
  EXPECT_EQ(ServiceLocator::TryFind<ClockComponent>(), nullptr);
}

}  // namespace
