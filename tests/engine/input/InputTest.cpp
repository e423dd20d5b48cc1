/*
 * Drives keys, mouse and wheel through InputFeed and reads them back through Input. Valid events
 * wait until Frame() starts the next frame, so the tests feed, step and then read. The button
 * tests run the same steps over a table of button kinds, so keys, keys looked up by name and mouse
 * buttons must behave alike. The last test needs no frames and checks the mapping between key
 * names and key codes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/log/LogCapture.h"
#include "InputTestSupport.h"

using namespace engine;

namespace {

class InputButtons : public vtest::InputTest {};

// One kind of button: how to press and release it, and how to read it.
struct Button {
  // Names the button kind in failure messages, since one loop runs through them all.
  const char* what;
  std::function<void()> press, release;
  std::function<bool()> held, down, up;
};

// Each row feeds and reads the same physical button. The named row mixes "left shift" and "Left
// Shift", so the lookup has to ignore case.
std::vector<Button> Buttons() {
  return {
      {"key", [] { InputFeed::KeyDown(KeyCode::Space); }, [] { InputFeed::KeyUp(KeyCode::Space); },
       [] { return Input::GetKey(KeyCode::Space); }, [] { return Input::GetKeyDown(KeyCode::Space); },
       [] { return Input::GetKeyUp(KeyCode::Space); }},
      {"key by name", [] { InputFeed::KeyDown(KeyCode::LeftShift); }, [] { InputFeed::KeyUp(KeyCode::LeftShift); },
       [] { return Input::GetKey("left shift"); }, [] { return Input::GetKeyDown("Left Shift"); },
       [] { return Input::GetKeyUp("left shift"); }},
      {"mouse button", [] { InputFeed::MouseDown(1); }, [] { InputFeed::MouseUp(1); },
       [] { return Input::GetMouseButton(1); }, [] { return Input::GetMouseButtonDown(1); },
       [] { return Input::GetMouseButtonUp(1); }},
  };
}

// Packs the three readings into one string, so a single comparison covers them all and a failure
// shows the whole state: "HD-" is held and just pressed, "--U" is just released.
std::string State(const Button& b) {
  return std::string(b.held() ? "H" : "-") + (b.down() ? "D" : "-") + (b.up() ? "U" : "-");
}

TEST_F(InputButtons, DownAndUpLastExactlyOneFrame) {
  for (const Button& b : Buttons()) {
    b.press();
    EXPECT_EQ(State(b), "---") << b.what << ": nothing changes before the next frame";
    Frame();
    EXPECT_EQ(State(b), "HD-") << b.what;
    b.press();  // held keys do not press again
    Frame();
    EXPECT_EQ(State(b), "H--") << b.what;
    b.release();
    Frame();
    EXPECT_EQ(State(b), "--U") << b.what;
    b.release();
    Frame();
    EXPECT_EQ(State(b), "---") << b.what;
  }
}

TEST_F(InputButtons, PressAndReleaseInOneFrameAreSeenInTwoFrames) {
  for (const Button& b : Buttons()) {
    // Three changes to one button are fed before a single frame. A frame applies one change of
    // that button and leaves the rest queued, so they show as press, release, press over three
    // frames. Applying them all at once would lose the release.
    b.press();
    b.release();
    b.press();
    Frame();
    EXPECT_EQ(State(b), "HD-") << b.what;
    Frame();
    EXPECT_EQ(State(b), "--U") << b.what;
    Frame();
    EXPECT_EQ(State(b), "HD-") << b.what << ": the second press follows in its own frame";
    b.release();
    Frame();
    EXPECT_EQ(State(b), "--U") << b.what;
  }
}

TEST_F(InputButtons, AnyKeyAndBadInput) {
  InputFeed::MouseDown(0);
  Frame();
  EXPECT_TRUE(Input::anyKey());
  EXPECT_TRUE(Input::anyKeyDown());
  InputFeed::KeyDown(KeyCode::A);
  Frame();
  // Mouse button 0 is still held from before, so a new press must count even while something else
  // is down.
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_TRUE(Input::GetKey("a"));
  Frame();
  EXPECT_TRUE(Input::anyKey());
  EXPECT_FALSE(Input::anyKeyDown());

  LogCapture log;
  InputFeed::MouseDown(7);
  InputFeed::KeyDown(KeyCode::None);
  InputFeed::KeyDown(static_cast<KeyCode>(200));
  // The three bad feeds are reported as they are fed, before any Frame() runs.
  EXPECT_EQ(log.Count(LogType::Warning), 3u);
  EXPECT_FALSE(Input::GetKey("no such key"));
  EXPECT_EQ(log.Count("unknown key name 'no such key'"), 1u);
  // Mouse button numbers out of range read as not pressed, on both sides of the range.
  EXPECT_FALSE(Input::GetMouseButton(-1));
  EXPECT_FALSE(Input::GetMouseButton(99));
  EXPECT_FALSE(Input::GetKey(KeyCode::None));
}

TEST_F(InputButtons, MousePositionAndScroll) {
  InputFeed::MouseMove({10, 20});
  InputFeed::MouseMove({30, 40});
  InputFeed::MouseScroll({0, 1});
  InputFeed::MouseScroll({0.5f, 2});
  EXPECT_EQ(Input::mousePosition(), Vector3::zero);
  Frame();
  // Within a frame the last pointer position wins, while wheel steps add up: 0 + 0.5 across and 1
  // + 2 = 3 along y, which is also what the wheel axis returns.
  EXPECT_EQ(Input::mousePosition(), Vector3(30, 40, 0));
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0.5f, 3));
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 3.0f);
  Frame();
  EXPECT_EQ(Input::mousePosition(), Vector3(30, 40, 0)) << "the pointer stays where it was";
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2::zero) << "the wheel counts per frame";

  LogCapture log;
  // An unknown axis reads as zero and logs a message, so a caller gets a usable number.
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(log.Count("no axis named 'Horizontal'"), 1u);
}

TEST_F(InputButtons, FeedFromAnotherThreadArrivesWhole) {
  std::thread feeder([] {
    for (int i = 0; i < 1000; ++i) InputFeed::MouseScroll({0, 1});
  });
  // Joining before Frame() guarantees that all 1000 events are queued when the frame takes them.
  // Sums of ones this small are exact in a float, so one lost event would show as 999.
  feeder.join();
  Frame();
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, 1000.0f);
}

// Reads the input in its every-frame event, as game code does.
class KeyWatcher : public Behaviour {
 public:
  // Adds one entry per Update, so the position in the list tells which frame saw the press.
  void Update() override { downs.push_back(Input::GetKeyDown(KeyCode::Return)); }
  std::vector<bool> downs;
};

TEST_F(InputButtons, FrameBeginsWithInputSoEveryFrameEventSeesIt) {
  auto* watcher = GameObject::Create("Watcher")->AddComponent<KeyWatcher>();
  Frame();  // the watcher's first frame
  InputFeed::KeyDown(KeyCode::Return);
  Frame();
  Frame();
  // The press is fed after the first frame and must show in the second entry. If input were
  // applied after the Update events, the list would read false, false, true.
  EXPECT_EQ(watcher->downs, (std::vector<bool>{false, true, false}));
}

TEST_F(InputButtons, ResetForgetsEverything) {
  InputFeed::KeyDown(KeyCode::B);
  InputFeed::TouchBegin(0, {1, 1});
  Frame();
  InputFeed::KeyUp(KeyCode::B);  // queued, never applied
  Input::SetMultiTouchEnabled(false);
  Input::gyro().SetEnabled(true);
  Input::Reset();
  EXPECT_FALSE(Input::GetKey(KeyCode::B));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::multiTouchEnabled());
  EXPECT_FALSE(Input::gyro().enabled());
  // A release left in the queue would surface only when a frame runs, so this step is what proves
  // that Reset emptied the queue too.
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::B));
}

TEST(KeyCodeNames, NamesAndCodesRoundTrip) {
  struct Case {
    const char* name;
    KeyCode key;
  };
  const Case cases[] = {{"a", KeyCode::A},         {"Z", KeyCode::Z},           {"0", KeyCode::Alpha0},
                        {"[7]", KeyCode::Keypad7}, {"space", KeyCode::Space},   {"left shift", KeyCode::LeftShift},
                        {"f12", KeyCode::F12},     {"escape", KeyCode::Escape}, {"up", KeyCode::UpArrow},
                        {"enter", KeyCode::KeypadEnter}, {"return", KeyCode::Return}};
  for (const Case& c : cases) {
    KeyCode key = KeyCode::None;
    ASSERT_TRUE(KeyCodeFromName(c.name, key)) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
  }
  // Starts at 1 because code 0 is None, which has no name to look up. Unused numbers between codes
  // are skipped. Going from code to name and back also catches two codes that share a name, as the
  // second would come back as the first.
  for (int value = 1; value < kKeyCodeCount; ++value) {
    if (!IsKeyCode(value)) continue;
    KeyCode back = KeyCode::None;
    ASSERT_TRUE(KeyCodeFromName(KeyCodeName(static_cast<KeyCode>(value)), back)) << value;
    EXPECT_EQ(static_cast<int>(back), value);
  }
  // Preset to a real key, so the check after the failed lookups shows that they leave the output
  // untouched.
  KeyCode key = KeyCode::A;
  EXPECT_FALSE(KeyCodeFromName("", key));
  EXPECT_FALSE(KeyCodeFromName("shift", key));
  EXPECT_EQ(key, KeyCode::A);
  EXPECT_EQ(KeyCodeName(KeyCode::None), "");
  EXPECT_FALSE(IsKeyCode(0));
  EXPECT_FALSE(IsKeyCode(kKeyCodeCount));
}

}  // namespace
