/*
 * Checks scene switching: which objects go or stay, in what order callbacks run, and how many
 * frames a load takes. The scenes are small JSON texts in an in-memory bundle, each with a probe
 * component that writes to a shared trace. The scene-loaded listener writes to the same trace, so
 * one comparison covers the order of destroy, awake and loaded. Loads are started directly, from
 * an Update and from a coroutine, with frames stepped by hand.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetTestSupport.h"
#include "engine/assets/SavedFields.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneManager.h"
#include "engine/log/LogCapture.h"
#include "support/EngineTest.h"

using namespace engine;
using vtest::Bytes;

namespace {

// Shared by the probes and the scene-loaded listener. It lives as long as the process, so SetUp
// has to empty it for each test.
std::vector<std::string>& Trace() {
  static std::vector<std::string> log;
  return log;
}

// The label comes from the scene's saved fields. A trace of "awake one" therefore also proves that
// the fields are read before Awake runs.
class SceneProbe : public Behaviour {
 public:
  void ReadSavedFields(const SavedFields& f) override { label = f.GetString("label"); }
  void Awake() override { Trace().push_back("awake " + label); }
  void OnDestroy() override { Trace().push_back("destroy " + label); }
  std::string label;
};

// Loads a scene from its Update, as a script would.
class SceneSwitcher : public Behaviour {
 public:
  void Update() override {
    if (!target.empty()) {
      SceneManager::LoadScene(target);
      // Clearing the target makes this a single request. The line touches the component after
      // LoadScene, which works because a load asked for during a frame does not destroy objects
      // right away.
      target.clear();
    }
  }
  std::string target;
};

// Builds a scene with two root objects: one named after the label with a probe, and
// "<label>-child", whose null parent keeps it a root. The label is pasted in unescaped, so it must
// not contain quotes or backslashes. Extra objects must start with a comma.
std::string Scene(const std::string& label, const std::string& extra = "") {
  return R"({"objects": [{"name": ")" + label + R"(", "components": [{"type": "SceneProbe", "fields": {"label": ")" +
         label + R"("}}]}, {"name": ")" + label + R"(-child", "parent": null})" + extra + "]}";
}

class SceneManagerTest : public vtest::EngineTest {
 protected:
  void SetUp() override {
    vtest::EngineTest::SetUp();
    // Scene files name components by string, so the class must be registered before a scene that
    // uses it is loaded.
    ComponentRegistry::Register<SceneProbe>("SceneProbe");
    Trace().clear();
    bundle_ = AssetBundle::LoadFromMemory(vtest::BuildBundle({
                                              {"Assets/Scenes/Level1.unity", "scene", Bytes(Scene("one"))},
                                              {"Assets/Scenes/Level2.unity", "scene", Bytes(Scene("two"))},
                                              {"Assets/Scenes/Broken.unity", "scene", Bytes("{\"objects\": 5}")},
                                          }),
                                          "scenes");
    // engine::Scene is spelled out because the helper function Scene hides the type here.
    listener_ = SceneManager::AddSceneLoaded([](const engine::Scene& s) { Trace().push_back("loaded " + s.name); });
  }
  void TearDown() override {
    // Without this, each test would add another listener and "loaded" would show up more than once
    // in the trace.
    SceneManager::RemoveSceneLoaded(listener_);
    for (const auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) bundle->Unload(false);
    vtest::EngineTest::TearDown();
  }
  // Makes a root that outlives scene switches. The child is attached after the root was marked, so
  // finding it later shows that survival covers the whole hierarchy.
  static GameObject* Survivor() {
    GameObject* keep = GameObject::Create("Keep");
    Object::DontDestroyOnLoad(keep);
    GameObject::Create("KeepChild")->transform()->SetParent(keep->transform());
    return keep;
  }

  std::shared_ptr<AssetBundle> bundle_;
  uint64_t listener_ = 0;
};

}  // namespace

TEST_F(SceneManagerTest, SingleLoadReplacesEverythingButSurvivors) {
  GameObject* keep = Survivor();
  GameObject::Create("Doomed");
  // Called outside a frame, LoadScene finishes before it returns, so the checks below need no
  // frame steps. The name also works without folder and extension.
  ASSERT_TRUE(SceneManager::LoadScene("level1"));  // letter case ignored
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Level1");
  EXPECT_EQ(SceneManager::GetActiveScene().path, "Assets/Scenes/Level1.unity");
  EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
  EXPECT_NE(GameObject::Find("one"), nullptr);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"awake one", "loaded Level1"}));

  Trace().clear();
  const int before = SceneManager::GetActiveScene().handle;
  ASSERT_TRUE(SceneManager::LoadScene("Assets/Scenes/Level2.unity"));
  // The old scene is destroyed before the new one wakes, and listeners run last, when the new
  // objects exist.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"destroy one", "awake two", "loaded Level2"}));
  EXPECT_NE(SceneManager::GetActiveScene().handle, before);
  EXPECT_TRUE(keep->IsAlive());
  EXPECT_NE(GameObject::Find("Keep/KeepChild"), nullptr);
  std::vector<std::string> roots;
  for (GameObject* go : SceneManager::GetActiveScene().GetRootGameObjects()) roots.push_back(go->name());
  // The surviving "Keep" is a root object too, but it does not belong to the active scene and must
  // not be listed.
  EXPECT_EQ(roots, (std::vector<std::string>{"two", "two-child"}));
}

TEST_F(SceneManagerTest, AsyncLoadCompletesOverFrames) {
  ASSERT_TRUE(SceneManager::LoadScene("Level1"));
  Trace().clear();
  auto op = SceneManager::LoadSceneAsync("Level2");
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(SceneManager::isLoading());
  Frames(1);
  EXPECT_FALSE(op->isDone());
  // After one frame the load waits at 0.9 with the old scene still in place; the second frame does
  // the switch and brings it to 1.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_NE(GameObject::Find("one"), nullptr);  // the old scene is still up
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(GameObject::Find("one"), nullptr);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"destroy one", "awake two", "loaded Level2"}));
  EXPECT_FALSE(SceneManager::isLoading());
}

TEST_F(SceneManagerTest, FailedLoadsReportAndLeaveLaterLoadsWorking) {
  ASSERT_TRUE(SceneManager::LoadScene("Level1"));
  LogCapture log;
  auto missing = SceneManager::LoadSceneAsync("Nowhere");
  // An unknown scene fails within the call, so no frame is needed to learn about it.
  EXPECT_TRUE(missing->finished);
  EXPECT_TRUE(missing->failed());
  EXPECT_TRUE(log.Contains("Scene 'Nowhere' couldn't be loaded"));
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  auto broken = SceneManager::LoadSceneAsync("Broken");
  // The broken file is also detected before the old scene is touched, which is why "one" is still
  // found below.
  EXPECT_TRUE(broken->failed());
  EXPECT_TRUE(log.Contains("has no \"objects\" list"));
  EXPECT_FALSE(SceneManager::isLoading());
  EXPECT_NE(GameObject::Find("one"), nullptr);  // nothing was torn down
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Level1");

  // Failed loads must not block the queue: this one takes the usual two frames.
  auto op = SceneManager::LoadSceneAsync("Level2");
  Frames(2);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Level2");
}

TEST_F(SceneManagerTest, LoadsRunInOrderAndALoadInsideAFrameWaitsForTheNext) {
  auto first = SceneManager::LoadSceneAsync("Level1");
  auto second = SceneManager::LoadSceneAsync("Level2");
  // Each load takes two frames and the second waits for the first, so the pair needs four in
  // total.
  Frames(2);
  EXPECT_TRUE(first->isDone());
  EXPECT_FALSE(second->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Level1");
  Frames(2);
  EXPECT_TRUE(second->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Level2");

  GameObject* keep = Survivor();
  keep->AddComponent<SceneSwitcher>()->target = "Level1";
  GameObject* doomed = GameObject::Create("Doomed");
  doomed->AddComponent<SceneSwitcher>()->target = "Level1";  // its own object goes in the switch
  // Both switchers ask for Level1 during this frame. The active scene must stay Level2 until the
  // next one, or "Doomed" would be destroyed inside its own Update.
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Level2");
  Frames(1);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Level1");
  EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
}

TEST_F(SceneManagerTest, RoutinesAwaitTheLoad) {
  struct Loader : Behaviour {};
  // The routine's host sits on a surviving object, so the switch does not destroy it while the
  // routine is waiting.
  GameObject* keep = Survivor();
  Loader* host = keep->AddComponent<Loader>();
  bool done = false;
  // The captures live in the lambda object and not in the coroutine, so the lambda is kept in a
  // named local that outlives the routine.
  auto run = [&]() -> Routine {
    auto op = SceneManager::LoadSceneAsync("Level2");
    co_await op;
    // Looks for an object of the new scene instead of just setting true, so resuming before the
    // switch would leave this false.
    done = GameObject::Find("two") != nullptr;
  };
  host->StartCoroutine(run());
  Frames(1);
  EXPECT_FALSE(done);
  Frames(1);
  EXPECT_TRUE(done);
}
