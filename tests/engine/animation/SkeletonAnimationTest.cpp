/*
 * Runs SkeletonAnimation inside a real Engine and checks what its tracks report frame by frame,
 * then checks how SkeletonData is parsed and loaded. The fixture parses one small skeleton, hands
 * it to a component and turns every start, complete, end and event signal into a log line stamped
 * with the frame count. Most playback tests then compare those lines, so both the order of signals
 * and the frame they come on count. The SkeletonDataTest cases work without the fixture, on faulty
 * JSON, on the content folder and on an Image posed by an animation.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/animation/SkeletonAnimation.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/WorldDrawList.h"
#include "engine/scene/Content.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include <string>
#include <vector>

using namespace engine;

namespace {

// The extra-moves character of the rescue offer, and a dialogue character.
constexpr const char* kSkeleton = R"({
  "name": "ExtraMoves",
  "skins": ["5", "10", "Smile"],
  "animations": [
    {"name": "+5", "duration": 1.0, "events": [{"time": 0.5, "name": "number_change", "int": 7}]},
    {"name": "Smile", "duration": 0.5},
    {"name": "Exit", "duration": 0.25}
  ]
})";

// Members are built in the order they are declared: the object comes from the engine and the
// component from the object, so this order must stay.
struct SkeletonFixture : ::testing::Test {
  Engine eng;
  Object& obj = eng.CreateObject("Character");
  SkeletonAnimation& skeleton = obj.AddComponent<SkeletonAnimation>();
  std::vector<std::string> log;  // "<kind> <animation> @frame"

  // The signals are connected before a test can start an animation, so the very first start is
  // logged too. A failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    auto r = SkeletonData::Parse(kSkeleton, "ExtraMoves");
    ASSERT_TRUE(r.ok()) << r.error;
    skeleton.SetSkeletonData(r.data);
    auto& st = skeleton.state();
    st.start.Connect([this](TrackEntry& e) { Note("start", e); });
    st.complete.Connect([this](TrackEntry& e) { Note("complete", e); });
    st.end.Connect([this](TrackEntry& e) { Note("end", e); });
    st.event.Connect([this](TrackEntry& e, const SkeletonEvent& ev) { Note(ev.name + "(" + std::to_string(ev.intValue) + ")", e); });
  }
  // The frame is read while the signal is being sent, so an animation started before the first
  // step is logged with @0.
  void Note(const std::string& kind, const TrackEntry& e) {
    log.push_back(kind + " " + e.animationName() + " @" + std::to_string(eng.time().frameCount));
  }
};

}  // namespace

TEST_F(SkeletonFixture, EventsAndCompletionComeWhenTheirTimeIsReached) {
  auto entry = skeleton.SetAnimation(1, "+5", false);
  ASSERT_TRUE(entry);
  int entryCompletions = 0;
  entry->complete.Connect([&](TrackEntry&) {
    ++entryCompletions;
    EXPECT_TRUE(log.empty() || log.back().rfind("complete", 0) != 0);  // the entry hears before the state
  });
  // A frame is 1/60 s here, so the event at 0.5 s falls on frame 30 and the end at 1.0 s on frame
  // 60.
  eng.StepFrames(60);
  eng.StepFrames(30);  // a finished animation holds its last pose and completes only once
  EXPECT_EQ(log, (std::vector<std::string>{"start +5 @0", "number_change(7) +5 @30", "complete +5 @60"}));
  EXPECT_EQ(entryCompletions, 1);
  // Finishing does not empty the track: after 90 frames, 1.5 s, the same entry is still current
  // and its animation time stays at the duration, 1.0.
  EXPECT_EQ(skeleton.state().GetCurrent(1), entry);
  EXPECT_FLOAT_EQ(entry->animationTime(), 1.0f);
}

TEST_F(SkeletonFixture, LoopingAnimationCompletesEveryLoopAndTimeScaleSpeedsItUp) {
  skeleton.SetAnimation(0, "Smile", true);
  skeleton.SetTimeScale(2);
  eng.StepFrames(30);  // 0.5 s at double speed: two loops of 0.5 s
  // Going round again logs complete but neither end nor another start, since the entry stays the
  // same.
  EXPECT_EQ(log, (std::vector<std::string>{"start Smile @0", "complete Smile @15", "complete Smile @30"}));
}

TEST_F(SkeletonFixture, QueuedAnimationStartsAfterItsDelayOrWhenThePreviousEnds) {
  // Delay above 0: counted from the start of the animation before it (the dialogue queues the
  // new expression to start 1 s after the animation playing now began).
  skeleton.SetAnimation(0, "Smile", true);
  // Queuing 12 frames late shows where the delay is counted from: 12 + 47 = 59 frames is still too
  // early and frame 60 is 1 s after Smile began. Counted from the AddAnimation call, the change
  // would come on frame 72.
  eng.StepFrames(12);
  skeleton.AddAnimation(0, "+5", true, 1.0f);
  eng.StepFrames(47);
  EXPECT_EQ(skeleton.state().GetCurrent(0)->animationName(), "Smile");
  eng.Step(1.0f / 60);
  EXPECT_EQ(skeleton.state().GetCurrent(0)->animationName(), "+5");
  EXPECT_EQ(log.back(), "start +5 @60");

  // Delay 0 after a one-shot: at its end, the surplus time carried over.
  log.clear();
  // Track 2 runs beside track 0, where +5 is looping and writes to the same log. The 0.4 s stepped
  // below stays short of its event at 0.5 s, so the log indices see only track 2, with the start
  // of Exit at 0.
  skeleton.SetAnimation(2, "Exit", false);
  auto smile = skeleton.AddAnimation(2, "Smile", false, 0);
  eng.Step(0.2f);
  // Exit lasts 0.25 s and this step brings the track to 0.4 s, so Smile begins already 0.15 s in.
  eng.Step(0.2f);
  EXPECT_EQ(skeleton.state().GetCurrent(2), smile);
  EXPECT_NEAR(smile->trackTime(), 0.15f, 1e-5f);
  // The handover happens within one frame and in a fixed order: the old entry completes, then
  // ends, and only then does the next one start.
  EXPECT_EQ(log[1], "complete Exit @62");
  EXPECT_EQ(log[2], "end Exit @62");
  EXPECT_EQ(log[3], "start Smile @62");
}

TEST_F(SkeletonFixture, ReplacingAnAnimationEndsTheOldOneAndDropsTheQueue) {
  auto first = skeleton.SetAnimation(0, "+5", false);
  bool queuedStarted = false;
  auto queued = skeleton.AddAnimation(0, "Exit", false, 0);
  queued->start.Connect([&](TrackEntry&) { queuedStarted = true; });
  eng.StepFrames(10);
  // Frame 10 is well before the 1 s length of +5, so the old entry logs end with no complete
  // before it.
  skeleton.SetAnimation(0, "Smile", false);
  // Two seconds reach far past the moment when the queued Exit would have followed +5, so a queue
  // that survived would show.
  eng.StepFrames(120);
  EXPECT_FALSE(queuedStarted);
  EXPECT_EQ(log[1], "end +5 @10");
  EXPECT_EQ(log[2], "start Smile @10");
  // Smile was done after 0.5 s but kept its track, so its end comes only with the clearing, on
  // frame 10 + 120 = 130.
  skeleton.state().ClearTrack(0);
  EXPECT_EQ(log.back(), "end Smile @130");
  EXPECT_EQ(skeleton.state().GetCurrent(0), nullptr);
}

TEST_F(SkeletonFixture, SkinsAndUnknownNames) {
  // Before a skin is chosen the name reads "default", although the skeleton's own list has no such
  // skin.
  EXPECT_EQ(skeleton.skinName(), "default");
  EXPECT_TRUE(skeleton.SetSkin("10"));
  EXPECT_EQ(skeleton.skinName(), "10");
  ScopedLogCapture capture;
  // A refused skin leaves the one already worn in place, and an unknown animation gives back null.
  // Both also log an error with the name asked for.
  EXPECT_FALSE(skeleton.SetSkin("15"));
  EXPECT_EQ(skeleton.skinName(), "10");
  EXPECT_EQ(skeleton.SetAnimation(0, "Dance", true), nullptr);
  EXPECT_TRUE(capture->Contains(LogLevel::Error, "skin not found: 15"));
  EXPECT_TRUE(capture->Contains(LogLevel::Error, "animation not found: Dance"));
  EXPECT_FLOAT_EQ(skeleton.AnimationDuration("Exit"), 0.25f);

  // The initial skin is worn as soon as the skeleton is set.
  Object& other = eng.CreateObject("Other");
  auto& s2 = other.AddComponent<SkeletonAnimation>();
  // The name is given while there is no skeleton yet and takes effect when the data arrives on the
  // next line.
  s2.SetInitialSkinName("Smile");
  s2.SetSkeletonData(skeleton.skeletonData());
  EXPECT_EQ(s2.skinName(), "Smile");
}

TEST(SkeletonDataTest, FaultyDataIsRefused) {
  for (const char* json : {R"([])", R"({"animations": [{"duration": 1}]})",
                           R"({"animations": [{"name": "a", "duration": 1, "events": [{"name": "e", "time": 2}]}]})",
                           R"({"animations": [{"name": "a", "duration": -1}]})", R"({"skins": [3]})"}) {
    EXPECT_FALSE(SkeletonData::Parse(json, "bad").ok()) << json;
  }
}

TEST(SkeletonDataTest, EverySkeletonOfTheContentFolderLoads) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(engine::Content::Folder() / "skeletons")) {
    // Load takes the bare name, so the extension is checked here and then dropped with stem().
    if (entry.path().extension() != ".json") continue;
    ++count;
    const auto loaded = engine::SkeletonData::Load(entry.path().stem().string());
    EXPECT_TRUE(loaded.ok()) << entry.path() << ": " << loaded.error;
  }
  // Without this check an empty folder would pass, as the loop would have nothing to test.
  EXPECT_GT(count, 0);
}

// A character on an interface object is drawn as its picture: its animation poses the picture
// and its tint becomes the picture's tint.
TEST(SkeletonDataTest, AnInterfaceCharacterPosesItsPicture) {
  engine::Engine eng;
  engine::Object& o = eng.CreateObject("Character");
  engine::Image& picture = o.AddComponent<engine::Image>();
  engine::SkeletonAnimation& skeleton = o.AddComponent<engine::SkeletonAnimation>();
  auto data = std::make_shared<engine::SkeletonData>("Figure");
  // Each key is a time and a value. At 0.5 s, halfway through, alpha is 0.5 and scale is halfway
  // from 0.5 to 1, which is 0.75.
  nlohmann::json fade = nlohmann::json::parse(R"({"property": "alpha", "keys": [[0, 0], [1, 1]]})");
  nlohmann::json grow = nlohmann::json::parse(R"({"property": "scale", "keys": [[0, 0.5], [1, 1]]})");
  data->AddAnimation("Enter", 1.0f, {}, {engine::ClipCurve::Read(fade, 1, "Enter"), engine::ClipCurve::Read(grow, 1, "Enter")});
  skeleton.SetSkeletonData(data);
  skeleton.SetAnimation(0, "Enter", false);
  skeleton.SetColor({0.3f, 0.3f, 0.3f, 1});
  eng.Step(0.25f);
  eng.Step(0.25f);
  EXPECT_NEAR(picture.color().a, 0.5f, 0.02f);
  EXPECT_NEAR(o.transform().localScale().x, 0.75f, 0.02f);
  // The fade and the tint are kept apart: the animated alpha shows in color(), while the tint
  // still has the alpha of 1 it was given.
  EXPECT_EQ(picture.tint(), (engine::Color{0.3f, 0.3f, 0.3f, 1}));
  // The world does not draw it a second time.
  engine::Object& cameraObject = eng.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.SetOrthographicSize(5);
  cameraObject.transform().SetPosition({0, 0, -10});
  EXPECT_TRUE(engine::BuildWorldDrawList(eng, camera).empty());
}

namespace {

// A skeleton of the wrong shape is a content error that names the file and the field; nothing
// of it is used.
TEST(SkeletonDataTest, AMistakeIsAContentErrorNamingFileAndField) {
  // The error is searched for as a part of the message, so some rows give the file path as well
  // and others only the field. Indices count from 0: "skins[1]" is the second skin.
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"name": 5})", "content/skeletons/Bad.json: field \"name\": expected a string"},
      {R"({"skins": ["a", 3]})", "content/skeletons/Bad.json: field \"skins[1]\": expected a string"},
      {R"({"skins": "a"})", "field \"skins\": expected an array"},
      {R"({"animations": [{"duration": 1}]})", "field \"animations[0].name\": missing"},
      {R"({"animations": [{"name": "a", "duration": "long"}]})", "field \"animations[0].duration\": expected a number"},
      {R"({"animations": [{"name": "a"}, {"name": "a"}]})", "field \"animations[1].name\": animation \"a\" is given twice"},
      {R"({"animations": [{"name": "a", "duration": 1, "events": [{"name": "e", "time": 2}]}]})",
       "field \"animations[0].events[0].time\": lies outside animation \"a\""},
      {R"({"animations": [{"name": "a", "duration": 1, "events": [{"name": 1}]}]})",
       "field \"animations[0].events[0].name\": expected a string"},
      {R"({"animations": [{"name": "a", "duration": 1, "events": [{"name": "e", "int": 1.5}]}]})",
       "field \"animations[0].events[0].int\": expected a whole number"},
      {R"([1])", "content/skeletons/Bad.json: expected an object"},
      {R"({"name": )", "content/skeletons/Bad.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // The second argument is the bare skeleton name, from which the message builds
    // content/skeletons/Bad.json.
    SkeletonDataResult r = SkeletonData::Parse(c.json, "Bad");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.data, nullptr);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

}  // namespace
