/*
 * Runs the engine's host on small scenes and checks what happens in which order. Most tests boot
 * the "host" fixture through TestHost, step it by frames of 1/60 s and read the journal, a global
 * list to which Recorder scripts add a line from their hooks, handlers and sequences. Since
 * booting already writes to it, a test clears the journal just before the stretch it wants to
 * examine. The last part writes broken scene files to a temporary folder and checks that booting
 * fails with a single log line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Keys.hpp"
#include "engine/ScriptInfo.hpp"
#include "support/TestHost.hpp"

namespace bp {

// Records every hook into one shared journal, so tests can check the order of a frame.
std::vector<std::string> journal;

class Recorder : public Behaviour {
 public:
  // The label tells the scripts apart in the journal, which holds entries of several objects.
  std::string label;
  Ref<SceneObject> other;
  int waitsDone = 0;

  // These names are the ones scene files use, and the bound member's type decides what is
  // accepted: a label given as 3 is refused, and a button that calls Go has to supply a string.
  static void Describe(ScriptInfo& s) {
    s.Field("label", &Recorder::label);
    s.Field("other", &Recorder::other);
    s.Handler("Go", &Recorder::Go);
    s.Handler("Ping", &Recorder::Ping);
  }
  void Awake() override { journal.push_back("awake " + label); }
  void Start() override { journal.push_back("start " + label); }
  void Update() override { journal.push_back("update " + label); }
  void LateUpdate() override { journal.push_back("late " + label); }
  void Go(std::string scene) { scenes().LoadScene(scene); }
  void Ping() { journal.push_back("ping " + label); }

  // Runs as far as the wait inside the StartSequence call; the rest follows in a later frame,
  // between the Update and LateUpdate hooks. It uses the script's members after the wait, so it
  // relies on being ended along with its owner.
  DelayedSequence Waiting(float seconds) {
    journal.push_back("seq begin " + label);
    co_await Wait(seconds);
    journal.push_back("seq end " + label);
    ++waitsDone;
  }
  // Starts its successor while it is itself still running. Countdown(3) logs 3, 2, 1 and 0 and
  // waits 1 s after each number, the last included, so the whole chain takes about 4 s.
  DelayedSequence Countdown(int n) {
    journal.push_back("count " + std::to_string(n));
    co_await Wait(1);
    if (n > 0) StartSequence(Countdown(n - 1));
  }
};
BP_REGISTER_SCRIPT(Recorder);

namespace {

using test::FixtureAssets;
using test::TestHost;

// The first position of an entry, or SIZE_MAX if it is absent, so a missing entry on the left of
// EXPECT_LT fails the test.
size_t IndexOf(const std::string& entry) {
  auto it = std::find(journal.begin(), journal.end(), entry);
  return it == journal.end() ? SIZE_MAX : size_t(it - journal.begin());
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal outlives each test, and Boot runs the Awake and Start hooks, so it has to be
    // emptied before Boot and not after.
    journal.clear();
    ASSERT_TRUE(t.Boot()) << (t.lines.empty() ? "" : t.lines.back());
  }
  TestHost t{FixtureAssets("host")};
};

// The frame calls only the hooks a class overrides, its own or a base script's.
class LateOnly : public Behaviour {
 public:
  // The empty body still counts: what matters is that the hook is overridden, not what it does.
  void LateUpdate() override {}
};
class LateOnlyChild : public LateOnly {};
static_assert(!HooksOf<LateOnly>().update && HooksOf<LateOnly>().lateUpdate);
static_assert(!HooksOf<LateOnlyChild>().update && HooksOf<LateOnlyChild>().lateUpdate);
static_assert(HooksOf<Recorder>().update && HooksOf<Recorder>().lateUpdate);

TEST_F(HostTest, AwakeAllThenStartActiveOnesThenUpdatesBeforeLateHooks) {
  // Load: every script awakes, active ones start; the inactive child neither starts nor updates.
  EXPECT_LT(IndexOf("awake C"), IndexOf("start A"));
  EXPECT_EQ(IndexOf("start C"), SIZE_MAX);
  journal.clear();
  t.Frames(1);
  // The exact list also shows that C, being inactive, gets no hook, and that no late hook runs
  // until every update is done.
  EXPECT_EQ(journal, (std::vector<std::string>{"update A", "update B", "update T", "late A",
                                               "late B", "late T"}));
}

TEST_F(HostTest, ObjectActivatedLaterStartsBeforeItsFirstUpdate) {
  t.host->Find("B/Child")->SetActive(true);
  // Cleared after SetActive, so the start must come from the frame itself; had SetActive run it at
  // once, the entry would be gone.
  journal.clear();
  t.Frames(1);
  EXPECT_LT(IndexOf("start C"), IndexOf("update A"));
  EXPECT_LT(IndexOf("update B"), IndexOf("update C"));
}

TEST_F(HostTest, SequenceWaitsInScaledTimeAndRunsFirstStepAtOnce) {
  auto* a = t.Script<Recorder>("A");
  a->StartSequence(a->Waiting(1.0f));
  EXPECT_EQ(journal.back(), "seq begin A");  // inside the start call
  // The 1 s wait takes 60 frames: 59 leave it one short, the 300 frozen ones add nothing, and the
  // single frame after the thaw completes it.
  t.Frames(59);
  EXPECT_EQ(a->waitsDone, 0);
  t.host->clock().timeScale = 0;  // frozen: the wait stands still
  t.Frames(300);
  EXPECT_EQ(a->waitsDone, 0);
  t.host->clock().timeScale = 1;
  t.Frames(1);
  EXPECT_EQ(a->waitsDone, 1);
}

TEST_F(HostTest, SequenceUpdatesBeforeSequencesBeforeLateHooks) {
  auto* a = t.Script<Recorder>("A");
  // Even a wait of 0 does not finish inside the start call. It ends in the next frame, at the
  // point where sequences run.
  a->StartSequence(a->Waiting(0));
  journal.clear();
  t.Frames(1);
  EXPECT_LT(IndexOf("update T"), IndexOf("seq end A"));
  EXPECT_LT(IndexOf("seq end A"), IndexOf("late A"));
}

TEST_F(HostTest, SequenceThatStartsAFreshCopyOfItselfKeepsCounting) {
  auto* a = t.Script<Recorder>("A");
  a->StartSequence(a->Countdown(3));
  // The four waits need 4 s; the fifth second is margin, after which nothing may be left in the
  // scheduler.
  t.Seconds(5);
  for (const char* e : {"count 3", "count 2", "count 1", "count 0"}) EXPECT_NE(IndexOf(e), SIZE_MAX);
  EXPECT_EQ(t.host->scheduler().PendingCount(), 0u);
}

TEST_F(HostTest, DeactivatingTheOwnerEndsItsSequencesButNotItsDelayedCalls) {
  auto* b = t.Script<Recorder>("B");
  b->StartSequence(b->Waiting(0.5f));
  b->Invoke("Ping", 0.5f);
  // Switching off and on again at once is enough to end the sequence for good, while the delayed
  // Ping still comes due after 0.5 s.
  t.host->Find("B")->SetActive(false);
  t.host->Find("B")->SetActive(true);
  t.Seconds(1);
  EXPECT_EQ(b->waitsDone, 0);
  EXPECT_NE(IndexOf("ping B"), SIZE_MAX);
}

TEST_F(HostTest, DestroyedObjectGoesNullAtEndOfFrameAndLaterCodeStillRuns) {
  auto* a = t.Script<Recorder>("A");
  Ref<SceneObject> b = a->other;
  ASSERT_TRUE(b);
  // A second reference of another type through the same handle, to show that both the object and
  // its script go null.
  Ref<Recorder> script(&t.host->objects(), b.handle());
  b->Destroy();
  EXPECT_TRUE(b);  // still there for the rest of this frame
  journal.clear();
  t.Frames(1);
  EXPECT_NE(IndexOf("update B"), SIZE_MAX);  // its update of this frame still ran
  EXPECT_FALSE(b);
  EXPECT_FALSE(script);
  EXPECT_EQ(t.host->Find("B"), nullptr);
  journal.clear();
  t.Frames(1);
  EXPECT_EQ(IndexOf("update B"), SIZE_MAX);
}

TEST_F(HostTest, LoadFromAHandlerEndsTheOldSceneBeforeTheNextHook) {
  auto* a = t.Script<Recorder>("A");
  a->StartSequence(a->Waiting(0.1f));
  Ref<SceneObject> ra = t.host->Find("A")->ref();
  journal.clear();
  FrameInput in;
  // The event names its target by packed handle, so the button must be looked up while the old
  // scene still exists.
  in.ui.push_back({FrameInput::UIEvent::Kind::Click, t.host->Find("Canvas/Go")->handle().Packed()});
  t.host->Frame(1.0f / 60, in);
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "Second");
  EXPECT_FALSE(ra);
  // Nothing of the old scene ran after the click; the new scene started at once.
  EXPECT_EQ(journal, (std::vector<std::string>{"awake S", "start S"}));
  // Well beyond the 0.1 s wait: had the old scene's sequence survived the load, its end would be
  // in the journal by now.
  t.Seconds(1);
  EXPECT_EQ(IndexOf("seq end A"), SIZE_MAX);
}

TEST_F(HostTest, SurvivorsOutliveSceneLoads) {
  SceneObject* a = t.host->Find("A");
  Ref<SceneObject> ra = a->ref();
  t.host->DontDestroyOnLoad(*a);
  t.host->scenes().LoadScene("Second");
  EXPECT_TRUE(ra);
  journal.clear();
  // Both scenes' objects share this frame: A was carried over and S came with the new scene.
  t.Frames(1);
  EXPECT_NE(IndexOf("update A"), SIZE_MAX);
  EXPECT_NE(IndexOf("update S"), SIZE_MAX);
}

TEST_F(HostTest, BackgroundLoadReportsDoneAfterSwitching) {
  auto handle = t.host->scenes().LoadSceneAsync("Second");
  // The call itself switches nothing; the old scene stays active until the next frame has run.
  EXPECT_FALSE(handle->isDone);
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "First");
  t.Frames(1);
  EXPECT_TRUE(handle->isDone);
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "Second");
}

TEST_F(HostTest, StalledBackgroundLoadKeepsTheCurrentScene) {
  t.host->scenes().stallBackgroundLoads = true;
  auto handle = t.host->scenes().LoadSceneAsync("Second");
  t.Frames(100);
  EXPECT_FALSE(handle->isDone);
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "First");
}

// A full-screen ad stops the game as a phone stops an app: no hook, sequence, physics step,
// click, clock or scene load runs while it covers; the cover alone runs on real time.
TEST_F(HostTest, NothingOfTheGameRunsWhileACoverIsUp) {
  bool covered = false;
  double coverSeconds = 0;
  int closes = 0;
  t.host->cover.covers = [&] { return covered; };
  t.host->cover.advance = [&](double s) { coverSeconds += s; };
  // Counts the call, takes the cover down and returns true, the last value of the comma
  // expression.
  t.host->cover.close = [&] { return ++closes, covered = false, true; };
  auto* a = t.Script<Recorder>("A");
  SceneObject* crate = t.host->Find("Crate");
  ASSERT_NE(crate, nullptr);
  t.Frames(10);  // the crate is falling
  // Shorter than the 2 s spent under the cover, so a sequence clock that kept running would write
  // its end to the journal.
  a->StartSequence(a->Waiting(0.5f));

  covered = true;
  coverSeconds = 0;
  const Vec3 at = crate->position();
  const double time = t.host->clock().time(), real = t.host->clock().unscaledTime();
  // The load needs two frames of the game, and covered frames must not count towards them.
  t.host->scenes().backgroundFrames = 2;  // the load ends a frame after the game goes on
  auto load = t.host->scenes().LoadSceneAsync("Second");
  FrameInput click;
  click.ui.push_back({FrameInput::UIEvent::Kind::Click, t.host->Find("Canvas/Go")->handle().Packed()});
  journal.clear();
  t.host->Frame(1.0f / 60, click);
  // The same button pressed directly on the host, as a second way in besides the frame's input.
  t.host->ClickButton(t.host->Find("Canvas/Go")->handle());
  t.Seconds(2);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(crate->position().y, at.y);
  EXPECT_EQ(t.host->clock().time(), time);
  EXPECT_EQ(t.host->clock().unscaledTime(), real);
  // One frame with the click plus 2 s of frames, all handed to the cover as real time.
  EXPECT_NEAR(coverSeconds, 2 + 1.0 / 60, 1e-4);
  EXPECT_FALSE(load->isDone);
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "First");

  FrameInput esc;  // Esc goes to the cover, not to the game
  esc.keysReleased.push_back(KeyEscape);
  t.host->Frame(1.0f / 60, esc);
  EXPECT_EQ(closes, 1);
  // The frame that closes the cover still runs no hook of the game.
  EXPECT_TRUE(journal.empty());

  t.Frames(1);  // on from exactly where it stood
  EXPECT_LT(crate->position().y, at.y);
  // Only one frame is added: the time spent under the cover is not made up afterwards.
  EXPECT_NEAR(t.host->clock().time(), time + 1.0 / 60, 1e-6);
  EXPECT_FALSE(load->isDone);
  t.Frames(1);
  EXPECT_TRUE(load->isDone);
}

TEST_F(HostTest, UnknownSceneNameOrPositionLogsAndStays) {
  t.host->scenes().LoadScene("Nowhere");
  // An integer picks the overload that takes a position in the build list, counted from 0.
  t.host->scenes().LoadScene(42);
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "First");
  EXPECT_TRUE(t.Logged("error: scene \"Nowhere\" is not in the build list"));
  EXPECT_TRUE(t.Logged("error: no scene at build position 42"));
}

TEST_F(HostTest, LoadByPositionAndActivePosition) {
  EXPECT_EQ(t.host->scenes().ActiveScenePosition(), 0);
  t.host->scenes().LoadScene(1);
  EXPECT_EQ(t.host->scenes().ActiveScenePosition(), 1);
  t.host->scenes().LoadScene(1);  // a reload starts the scene afresh
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "Second");
}

TEST_F(HostTest, PrefabInstanceResolvesItsOwnRelativePaths) {
  auto* thing = t.Script<Recorder>("Thing1");
  ASSERT_NE(thing, nullptr);
  ASSERT_TRUE(thing->other);
  // The prefab's reference resolves within its own instance, so the full path begins with the name
  // the instance has in the scene.
  EXPECT_EQ(thing->other->Path(), "Thing1/Part");
  EXPECT_EQ(t.host->Find("Thing1")->position(), (Vec3{1, 2, 3}));
}

// --- bad scene files: each stops the load with one line naming file, object, field --------

struct BadCase {
  // Names both the temporary folder and the generated test, so it must be unique and made of
  // letters, digits or underscores.
  const char* name;
  const char* text;
  const char* expected;
  // The file the message must name. Only the cycle differs, as its error arises inside the prefab.
  const char* file = "s.json";
};

class BadSceneTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSceneTest, StopsWithOneClearLine) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("bp-bad-" + std::string(GetParam().name));
  // Clears what an earlier run may have left: a failed ASSERT returns before the removal at the
  // end.
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes/prefabs");
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before Boot reads them.
  std::ofstream(dir / "scenes/build.json") << R"({"scenes": [{"name": "S", "file": "s.json"}]})";
  std::ofstream(dir / "scenes/s.json") << GetParam().text;
  // A prefab that contains itself. It is written for every case but matters only to the one that
  // uses it.
  std::ofstream(dir / "scenes/prefabs/loop.json") << R"({"name": "L", "children": [{"prefab": "loop"}]})";
  TestHost t(dir.string());
  EXPECT_FALSE(t.Boot());
  EXPECT_EQ(t.host->exitCode(), 2);
  // Has to be an ASSERT, since the checks below read lines[0].
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_NE(t.lines[0].find(GetParam().expected), std::string::npos) << t.lines[0];
  EXPECT_NE(t.lines[0].find(GetParam().file), std::string::npos) << t.lines[0];
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadCase{"syntax", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "syntax error at line 2"},
        BadCase{"class", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "A: components: unknown component or script class \"Nope\""},
        BadCase{"field", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "lable": "x"}]}]})",
                "A: Recorder.lable: unknown field"},
        BadCase{"mistyped", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": 3}]}]})",
                "A: Recorder.label: expected a string, found an integer"},
        BadCase{"dangling", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "other": "Ghost"}]}]})",
                "A: Recorder.other: no object \"Ghost\" in the scene"},
        BadCase{"duplicate", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "other": "B"}]},
                                 {"name": "B"}, {"name": "B"}]})",
                "A: Recorder.other: path \"B\" is ambiguous"},
        BadCase{"builtin", R"({"objects": [{"name": "A", "components": [{"type": "Light", "kind": "Laser"}]}]})",
                "A: Light.kind: expected one of"},
        BadCase{"builtinfield", R"({"objects": [{"name": "A", "components": [{"type": "Camera", "fovv": 50}]}]})",
                "A: Camera.fovv: unknown field"},
        BadCase{"rect", R"({"objects": [{"name": "A", "rect": {"anchor": [1]}}]})",
                "A: rect.anchor: expected [x, y]"},
        BadCase{"preset", R"({"objects": [{"name": "A", "components": [{"type": "Vehicle", "preset": "Tram"}]}]})",
                "A: Vehicle.preset: unknown preset \"Tram\""},
        BadCase{"material", R"({"objects": [{"name": "A", "components": [{"type": "Renderer", "material": "Gold", "color": [1, 0, 0]}]}]})",
                "A: Renderer.material: no material \"Gold\" in the scene"},
        BadCase{"handler", R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": {"handler": "Nope"}}]}]})",
                "A: Button.onClick: no script with handler \"Nope\""},
        BadCase{"argument", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}, {"type": "Button", "onClick": {"handler": "Go"}}]}]})",
                "handler \"Go\" takes a string"},
        BadCase{"prefab", R"({"objects": [{"prefab": "missing"}]})", "prefab: no prefab \"missing\""},
        BadCase{"cycle", R"({"objects": [{"prefab": "loop"}]})", "nested too deep", "loop.json"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace bp
