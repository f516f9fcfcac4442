/*
 * Checks the order in which a scene list updates, sorts, draws and drops its renderers. Fake
 * renderers and the callbacks of the pass append short words to one shared string, so a whole pass
 * is compared as text. The table covers complete drawing passes, and the tests after it call
 * update alone to see how the list copes with entries that finish, appear or are removed during
 * the walk. In each test the log is declared before the list, because the renderers hold a
 * reference to it.
 */
#include "Gui/scene/SceneList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Obj.h"

namespace varok::game::gui {
namespace {

// The table fills this by position, so the order of the fields matters: {"a", 0, 0, false, true}
// is a renderer that finishes on its first update.
struct FakeSetup {
  std::string name;
  int32_t plane = 0;
  int32_t level = 0;
  bool finished = false;           // from the start
  bool finishes_on_update = false;
  bool when_paused = true;
  bool separate = false;           // shows the object of the separate window
};

// Writes "u:name" for updates, "s:name" and "d:name" for its two drawing passes.
class FakeRenderer : public BasicGameRenderer {
 public:
  // All fakes of a case may share one object, since obj() reports it just for those marked
  // separate. The log is held by reference and must outlive the renderer.
  FakeRenderer(const FakeSetup& setup, std::string& log, std::shared_ptr<logic::Obj> obj)
      : BasicGameRenderer(nullptr, setup.level), m_setup(setup), m_log(log), m_obj(std::move(obj)) {
    m_plane_index = setup.plane;
    m_finished = setup.finished;
  }
  bool is_finished() const override { return m_finished; }
  void draw(Gleam::Graphics&) override { m_log += "d:" + m_setup.name + " "; }
  void draw_shadow(Gleam::Graphics&) override { m_log += "s:" + m_setup.name + " "; }
  void update(float dt) override {
    // Each word ends in a space, which the table test relies on to split the log. A zero dt leaves
    // a "0" after the name, so "u:fx0 " shows an update during a pause.
    m_log += "u:" + m_setup.name + (dt == 0 ? "0 " : " ");
    // The flag is set after the logging, so a renderer finishing here still shows its update but
    // no drawing.
    if (m_setup.finishes_on_update) m_finished = true;
  }
  bool draw_when_paused() const override { return m_setup.when_paused; }
  std::weak_ptr<logic::Obj> obj() const override { return m_setup.separate ? m_obj : std::weak_ptr<logic::Obj>(); }

 private:
  FakeSetup m_setup;
  std::string& m_log;
  std::shared_ptr<logic::Obj> m_obj;
  bool m_finished = false;
};

// One pass over a list. In the expected text "L", "V" and "H" stand for the lighting, veil and
// overlays callbacks.
struct SceneCase {
  const char* what;
  std::vector<FakeSetup> renderers;
  bool paused;
  std::optional<uint32_t> edited_plane;
  // Updates are left out of the expectation unless `with_updates`.
  bool with_updates;
  std::string drawn;
  size_t left_on_list;
};

// Planes are drawn from high to low, and within a plane levels go from low to high. Renderers
// equal in both form a group whose shadows all come first: x and y on plane 1 give "s:x s:y d:x
// d:y". Lighting and overlays fall between plane 0 and the negative planes, except that a separate
// object pulls the lighting forward, between its own shadow and its drawing, and it is then not
// repeated.
const SceneCase kCases[] = {
    {"finished from the start: no update, no draw", {{"a", 0, 0, true}, {"b"}}, false, {}, true,
     "u:b s:b d:b L H ", 1},
    {"finished by its update: updated, not drawn", {{"a", 0, 0, false, true}, {"b"}}, false, {}, true,
     "u:a u:b s:b d:b L H ", 1},
    {"paused: dt 0 for all, effects kept but not drawn",
     {{"fx", -1, 500'000'000, false, false, false}, {"coin", -20000, 610'000'000}}, true, {}, true,
     "u:fx0 u:coin0 L H s:coin d:coin ", 2},
    {"stable sort, shadows of a group before its draws",
     {{"p0", 0, 0}, {"x", 1, 500'000'000}, {"y", 1, 500'000'000}, {"low", 1, 3}}, false, {}, false,
     "s:low d:low s:x s:y d:x d:y s:p0 d:p0 L H ", 4},
    {"negative planes after the head-up display, -1 before -20000",
     {{"ghost", -20000, 0}, {"fx", -1, 500'000'000}, {"obj", 2, 7}}, false, {}, false,
     "s:obj d:obj L H s:fx d:fx s:ghost d:ghost ", 3},
    {"the edited plane hides planes below it, never negative ones",
     {{"p0", 0, 1}, {"p1", 1, 1}, {"p2", 2, 1}, {"fx", -1, 1}}, false, 1u, false,
     "s:p2 d:p2 s:p1 d:p1 L H s:fx d:fx ", 4},
    {"levels compare as signed numbers", {{"hi", 0, 5}, {"neg", 0, -5}}, false, {}, false,
     "s:neg d:neg s:hi d:hi L H ", 2},
    {"the separate window's object gets the lighting and the veil under it",
     {{"a", 0, 1}, {"sep", 0, 2, false, false, true, true}, {"b", 0, 3}}, false, {}, false,
     "s:a d:a s:sep L V d:sep s:b d:b H ", 3},
    {"an empty list still draws the lighting and the overlays", {}, false, {}, false, "L H ", 0},
};

TEST(SceneListTest, OrderOfAPass) {
  for (const SceneCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string log;
    auto shown = std::make_shared<logic::Obj>();
    SceneList list;
    for (const FakeSetup& setup : c.renderers) list.add(std::make_shared<FakeRenderer>(setup, log, shown));
    Gleam::MemoryImage target;
    target.CreateBlank(4, 4);
    Gleam::Graphics g(&target);
    SceneList::Pass pass;
    // A paused pass is given dt 0, so the renderers are still updated but no time passes for them.
    pass.dt = c.paused ? 0.f : 0.01f;
    pass.paused = c.paused;
    pass.edited_plane = c.edited_plane;
    // The pass compares by object, and just the fake marked separate answers with this one, so the
    // other cases never call the veil.
    pass.separate_obj = shown.get();
    pass.lighting = [&] { log += "L "; };
    pass.veil = [&] { log += "V "; };
    pass.overlays = [&] { log += "H "; };
    list.draw_pass(g, pass);
    std::string drawn = log;
    if (!c.with_updates) {
      std::string kept;
      size_t at = 0;
      while (at < drawn.size()) {
        const size_t space = drawn.find(' ', at);
        // The word keeps its trailing space, so the words left over join up again in the form of
        // the expected text.
        const std::string word = drawn.substr(at, space - at + 1);
        if (word.rfind("u:", 0) != 0) kept += word;
        at = space + 1;
      }
      drawn = kept;
    }
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(list.renderers().size(), c.left_on_list);
  }
}

// Renderers that finish after their update are dropped in the same pass, and the others keep the
// order they were added in.
TEST(SceneListTest, RemovalKeepsTheOrderOfTheRest) {
  std::string log;
  SceneList list;
  std::vector<std::shared_ptr<FakeRenderer>> all;
  for (int i = 0; i < 6; ++i) {
    // Number 1 is finished before the update and number 3 finishes during it, so both ways out are
    // covered in one walk. 0, 2, 4 and 5 stay.
    FakeSetup setup{std::to_string(i), 0, 0, i == 1, i == 3};
    all.push_back(std::make_shared<FakeRenderer>(setup, log, nullptr));
    list.add(all.back());
  }
  list.update(0.01f);
  ASSERT_EQ(list.renderers().size(), 4u);
  EXPECT_EQ(list.renderers()[0], all[0]);
  EXPECT_EQ(list.renderers()[1], all[2]);
  EXPECT_EQ(list.renderers()[2], all[4]);
  EXPECT_EQ(list.renderers()[3], all[5]);
  // The one reference left is the test's own vector, so the list has truly let go of the renderer.
  EXPECT_EQ(all[1].use_count(), 1);
}

TEST(SceneListTest, RenderersAddedDuringAnUpdateAreUpdatedInThatPass) {
  std::string log;
  SceneList list;
  // Adds a child to the list from inside its own update. The base keeps its log private, so a
  // second reference is needed to hand the log on.
  struct Adder : FakeRenderer {
    Adder(std::string& log, SceneList& list) : FakeRenderer({"adder"}, log, nullptr), m_list(list), m_log2(log) {}
    void update(float dt) override {
      FakeRenderer::update(dt);
      // The flag limits this to one child, however often the renderer is updated.
      if (!m_added) m_list.add(std::make_shared<FakeRenderer>(FakeSetup{"child"}, m_log2, nullptr));
      m_added = true;
    }
    SceneList& m_list;
    std::string& m_log2;
    bool m_added = false;
  };
  list.add(std::make_shared<Adder>(log, list));
  list.update(0.01f);
  // The child stands behind the adder in the list, and the walk must reach entries appended after
  // it began.
  EXPECT_EQ(log, "u:adder u:child ");
  EXPECT_EQ(list.renderers().size(), 2u);
}

// An object whose picture changes gets new renderers while the list is walked: the walk still
// updates every other renderer once and drops only the removed one.
TEST(SceneListTest, RemovalDuringAnUpdateSkipsNoOtherRenderer) {
  std::string log;
  SceneList list;
  // Removes the renderers of level 7 while the list is being walked, and keeps what remove_if
  // hands back for the test to count.
  struct Remover : FakeRenderer {
    Remover(std::string& log, SceneList& list) : FakeRenderer({"remover"}, log, nullptr), m_list(list) {}
    void update(float dt) override {
      FakeRenderer::update(dt);
      removed = m_list.remove_if([](const BasicGameRenderer& r) { return r.level() == 7; });
    }
    SceneList& m_list;
    std::vector<std::shared_ptr<BasicGameRenderer>> removed;
  };
  // This one stands before the remover and has already been updated when it is taken out. The rest
  // then move up: "b" goes from index 2 to 1, where a walk that simply counted on would miss it.
  list.add(std::make_shared<FakeRenderer>(FakeSetup{"a", 0, 7}, log, nullptr));
  auto remover = std::make_shared<Remover>(log, list);
  list.add(remover);
  auto last = std::make_shared<FakeRenderer>(FakeSetup{"b", 0, 0, false, true}, log, nullptr);
  list.add(last);
  list.update(0.01f);
  EXPECT_EQ(log, "u:a u:remover u:b ");
  ASSERT_EQ(remover->removed.size(), 1u);
  ASSERT_EQ(list.renderers().size(), 1u);
  // "b" was updated and finished in the same walk, so it is dropped too and the remover is left
  // alone.
  EXPECT_EQ(list.renderers()[0], remover);
}

}  // namespace
}  // namespace varok::game::gui
