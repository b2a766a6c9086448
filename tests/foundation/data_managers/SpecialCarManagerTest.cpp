// The special-car stock: locked cars, unlocking, grants to locked cars, using a car, values
// that are not a single car, failed saves and stored counts that cannot be read.

#include "foundation/DataOwnersFixture.h"

#include "foundation/data_managers/SpecialCarManager.h"

using Ulvren::SpecialCarType;
using Resource = AnalyticsEventManager::ResourceType;

namespace {

// Set-up leaves the car owner out, so a test can write stored counts before anything reads them.
class SpecialCarTest : public DataOwnersTest {
 protected:
  // Call this after the save has been prepared: the added owner starts during the Frame, and only
  // then do the bus calls reach it.
  void StartCars() {
    cars = &AddManager<SpecialCarManager>();
    Frame();
  }
  SpecialCarManager* cars = nullptr;
};

TEST_F(SpecialCarTest, FirstRunAnswersZeroUntilSeeded) {
  EXPECT_EQ(EventBroker::CallGetSpecialCar(SpecialCarType::Joker), 0);  // before the owner starts
  StartCars();
  EXPECT_EQ(EventBroker::CallGetSpecialCar(SpecialCarType::Joker), 0);
  // Each stock goes from 0 to -1 by an ordinary add of -1, so seeding has no path of its own; -1
  // is the count of a locked car.
  for (SpecialCarType type : {SpecialCarType::Joker, SpecialCarType::Clown, SpecialCarType::Police, SpecialCarType::TowTruck})
    EventBroker::CallAddSpecialCar(-1, type);
  EXPECT_EQ(EventBroker::CallGetSpecialCar(SpecialCarType::Joker), -1);
  EXPECT_EQ(save().GetInt("JokerCar").value, -1);
  EXPECT_EQ(save().GetInt("ClownCar").value, -1);
  EXPECT_EQ(save().GetInt("PoliceCar").value, -1);
  EXPECT_EQ(save().GetInt("TowtruckCar").value, -1);
}

TEST_F(SpecialCarTest, UnlockingAndGrantsToLockedCars) {
  struct Case {
    int stored;
    int added;
    int after;
  };
  // The count after is always stored plus added. A locked car sits one below zero, so adding 1
  // only opens it with none in stock, and 3 gives -1 + 3 = 2.
  const Case cases[] = {
      {-1, 1, 0},  // unlocking
      {-1, 3, 2},
      {-1, 3 + 1, 3},  // a grant of 3 to a locked car adds one more
      {2, -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stored << " + " << c.added);
    save().SetInt("PoliceCar", c.stored);
    // Every case gets its own owner, made after the stored count is written. It is destroyed
    // before the next case, so that two owners never answer the bus at once.
    engine::Object& object = eng.CreateObject("Cars");
    object.AddComponent<SpecialCarManager>();
    Frame();
    EventBroker::CallAddSpecialCar(c.added, SpecialCarType::Police);
    EXPECT_EQ(EventBroker::CallGetSpecialCar(SpecialCarType::Police), c.after);
    eng.Destroy(&object);
    Frame();
  }
  // None of the four adds was reported; the next test shows that using a car is.
  EXPECT_TRUE(analytics->events.empty());
}

TEST_F(SpecialCarTest, UsingACarTakesOneAndReportsIt) {
  save().SetInt("ClownCar", 1);
  StartCars();
  EventBroker::CallUseSpecialCar(SpecialCarType::Clown);
  EXPECT_EQ(save().GetInt("ClownCar").value, 0);
  EXPECT_EQ(analytics->events, (std::vector<ResourceEvent>{{false, Resource::clown, 1, "UsedPowerupInGame"}}));
}

TEST_F(SpecialCarTest, ValuesThatAreNotOneCarHaveNoStock) {
  StartCars();
  // One value has no car bit set and the other has two, so neither names a single stock.
  const SpecialCarType none = static_cast<SpecialCarType>(0);
  const SpecialCarType both = SpecialCarType::Joker | SpecialCarType::Clown;
  EXPECT_EQ(SpecialCarManager::ReturnKeyOfType(none), "");
  EXPECT_EQ(SpecialCarManager::ReturnKeyOfType(both), "");
  EXPECT_EQ(EventBroker::CallGetSpecialCar(none), 0);
  EventBroker::CallAddSpecialCar(2, both);
  EventBroker::CallUseSpecialCar(both);
  EXPECT_EQ(EventBroker::CallGetSpecialCar(SpecialCarType::Joker), 0);
  // An add or use that went ahead with the key returned above would leave an entry here.
  EXPECT_FALSE(save().HasKey(""));
  EXPECT_TRUE(analytics->events.empty());
}

TEST_F(SpecialCarTest, FailedSaveChangesNothing) {
  save().SetInt("TowtruckCar", 2);
  StartCars();
  FailWrites(true);
  EventBroker::CallAddSpecialCar(3, SpecialCarType::TowTruck);
  EventBroker::CallUseSpecialCar(SpecialCarType::TowTruck);
  EXPECT_TRUE(analytics->events.empty());
  FailWrites(false);
  // Neither the grant of 3 nor the use may show in the count.
  EXPECT_EQ(EventBroker::CallGetSpecialCar(SpecialCarType::TowTruck), 2);
  // The owner still counts from what is stored.
  EventBroker::CallAddSpecialCar(1, SpecialCarType::TowTruck);
  // 2 + 1 = 3. Had the refused calls lived on in memory, the sum would be 2 + 3 - 1 + 1 = 5.
  EXPECT_EQ(EventBroker::CallGetSpecialCar(SpecialCarType::TowTruck), 3);
}

TEST_F(SpecialCarTest, UnreadableCountIsNeverWrittenOver) {
  save().SetString("JokerCar", "lots");
  StartCars();
  // Unreadable text answers 0, the same as a missing count, so callers cannot tell the two apart.
  EXPECT_EQ(EventBroker::CallGetSpecialCar(SpecialCarType::Joker), 0);
  EventBroker::CallAddSpecialCar(1, SpecialCarType::Joker);
  EventBroker::CallUseSpecialCar(SpecialCarType::Joker);
  // Taking the answered 0 as the real count would have stored 1 here and lost the player's entry.
  EXPECT_EQ(save().GetString("JokerCar").value, "lots");
  EXPECT_TRUE(analytics->events.empty());
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "JokerCar"));
}

}  // namespace
