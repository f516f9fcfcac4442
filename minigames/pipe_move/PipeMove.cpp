#include "minigames/pipe_move/PipeMove.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/pipe_move/PipeLeak.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "minigames/pipe_move/Zone.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"

namespace varok::pipe_move {

namespace {

// Not a sound of the pieces: water heard once as a test finds the pipe open.
constexpr const char* kLeakSound = "data//sound//game//PipeMove//leak";

// Under the mouse a piece is its pixels of this alpha or more, whatever the overlap test asks.
constexpr uint32_t kPickAlpha = 10;

Point2I side_normal(int side) {
  constexpr Point2I normals[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
  return normals[side & 3];
}

uint32_t alpha_at(Gleam::MemoryImage& image, int x, int y) {
  return image.GetBits()[static_cast<size_t>(y) * static_cast<size_t>(image.Width()) + static_cast<size_t>(x)] >> 24;
}

bool debug_out() { return gleam::app_config().get<bool>("debug/@debug_out", false); }

// The pieces ordered by drawing order, equal orders as they were made.
std::vector<PipeMoveElement*> by_order(const std::vector<std::shared_ptr<PipeMoveElement>>& elements) {
  std::vector<PipeMoveElement*> sorted;
  sorted.reserve(elements.size());
  for (const auto& e : elements) sorted.push_back(e.get());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const PipeMoveElement* a, const PipeMoveElement* b) { return a->order() < b->order(); });
  return sorted;
}

// The first loose piece in drawing order, or the last piece when none is loose: the layer the
// welding sparks are drawn above. Pieces after it must be loose or held.
size_t welding_layer(const std::vector<PipeMoveElement*>& sorted) {
  for (size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i]->image_state() == PipeMoveElement::image_state_not_attached) return i;
  return sorted.empty() ? 0 : sorted.size() - 1;
}

void note_order_faults(const std::vector<PipeMoveElement*>& sorted, size_t layer) {
  for (size_t i = layer + 1; i < sorted.size(); ++i)
    if (sorted[i]->image_state() != PipeMoveElement::image_state_not_attached && !sorted[i]->is_catched())
      expect_failed("elem->image_state() == PipeMoveElement::image_state_not_attached || elem->is_catched()");
}

}  // namespace

struct PipeMove::Impl : PipeMoveElementHost {
  explicit Impl(PipeMove& game) : owner(game) {}

  // A depth-first walk over the links from `start`; `reached` (piece) answers true to stop it,
  // and `open` (piece, side, index) hears every open connection of the pieces walked.
  template <class Reached, class Open>
  bool walk(const PipeMoveElement* start, Reached reached, Open open) const {
    std::vector<const PipeMoveElement*> stack{start};
    std::unordered_set<const PipeMoveElement*> seen{start};
    while (!stack.empty()) {
      const PipeMoveElement* e = stack.back();
      stack.pop_back();
      for (int side = 0; side < 4; ++side) {
        const std::vector<ElementConnection>& connections = e->sides()[static_cast<size_t>(side)].connections;
        for (size_t j = 0; j < connections.size(); ++j) {
          const std::shared_ptr<PipeMoveElement> linked = connections[j].link.element.lock();
          if (!linked) {
            open(e, side, static_cast<int>(j));
            continue;
          }
          if (!seen.insert(linked.get()).second) continue;
          if (reached(linked.get())) return true;
          stack.push_back(linked.get());
        }
      }
    }
    return false;
  }

  std::shared_ptr<PipeMoveElement> find_element(const PipeMoveElement* piece) const {
    for (const auto& e : elements)
      if (e.get() == piece) return e;
    expect_failed("it != it_end");
    return {};
  }

  ElementConnection* connection_of(const ConnectionId& id) const {
    const std::shared_ptr<PipeMoveElement> e = id.element.lock();
    if (!e || id.side < 0 || id.side > 3) return nullptr;
    std::vector<ElementConnection>& list = e->sides()[static_cast<size_t>(id.side)].connections;
    if (id.index < 0 || static_cast<size_t>(id.index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(id.index)];
  }

  void create_elements(const PipeMovePrecomputeData& data);

  // PipeMoveElementHost
  const PipeMoveSettings& settings() const override { return *settings_ptr; }
  Point2I mouse_position() const override {
    return settings_ptr && settings_ptr->mouse_position ? settings_ptr->mouse_position() : Point2I{};
  }
  bool busy() const override {
    return std::any_of(elements.begin(), elements.end(), [](const auto& e) {
      return e->image_state() == PipeMoveElement::image_state_attaching || e->is_welding();
    });
  }
  bool busy_as_frame_began() const override { return frame_busy; }
  const PipeMoveElement* under_mouse_as_frame_began() const override { return frame_under_mouse; }
  bool testing() const override { return testing_on; }
  int max_order() const override {
    if (elements.empty()) {
      expect_failed("!m->elements.empty()");
      return 0;
    }
    int most = elements.front()->order();
    for (const auto& e : elements) most = std::max(most, e->order());
    return most;
  }
  std::vector<AttachResult> attach_positions_if_idle(PipeMoveElement& element, unsigned radius) override {
    if (busy()) return {};
    return attach_positions(element, radius);
  }
  void weld_fitting_elements() override {
    // By index: welding one piece may weld the next in turn.
    for (size_t i = 0; i < elements.size(); ++i) {
      const std::shared_ptr<PipeMoveElement> y = elements[i];
      if (y->image_state() != PipeMoveElement::image_state_not_attached || y->is_catched() || y->attached()) continue;
      const std::vector<AttachResult> found = attach_positions(*y, 0);
      if (found.empty()) continue;
      if (found.size() != 1) expect_failed("attach_res.size() == 1");
      y->start_welding(found.front());
      return;
    }
  }
  void link_pairs(PipeMoveElement& element, const std::vector<std::pair<ConnectionId, ConnectionId>>& pairs) override {
    for (const auto& [first, second] : pairs) {
      if (first.element.expired() || second.element.expired()) {
        expect_failed("!c.first.element.expired() && !c.second.element.expired()");
        continue;
      }
      if (first.element.lock().get() != &element) expect_failed("c.first.element.lock().get() == &element");
      ElementConnection* own = connection_of(first);
      ElementConnection* other = connection_of(second);
      if (own == nullptr || other == nullptr) continue;
      own->link = second;
      other->link = first;
      networks_stale = true;
    }
  }
  void unlink_element(PipeMoveElement& element) override {
    for (ElementSide& side : element.sides())
      for (ElementConnection& c : side.connections) {
        if (c.link.element.expired()) continue;
        if (ElementConnection* other = connection_of(c.link)) other->link = {};
        c.link = {};
        networks_stale = true;
      }
    // By index: each piece that falls off unlinks in turn.
    for (size_t i = 0; i < elements.size(); ++i) {
      const std::shared_ptr<PipeMoveElement> s = elements[i];
      if (s->attached() && !s->fixed() && !fixed_reachable(*s)) {
        const Point2I at = s->screen_position();
        s->fall_off({static_cast<float>(at.x), static_cast<float>(at.y)});
      }
    }
  }
  bool connected(const PipeMoveElement& a, const PipeMoveElement& b) const override {
    if (&a == &b) return true;
    // Every piece's tint asks this of the begin and the end piece every frame: their networks are
    // walked once, and again only after a link changed. Links come in pairs, so a piece is in b's
    // network exactly when a walk from it reaches b.
    if (&b == begin.get() || &b == end.get()) {
      if (networks_stale) {
        begin_network = network_of(begin.get());
        end_network = network_of(end.get());
        networks_stale = false;
      }
      return (&b == begin.get() ? begin_network : end_network).count(&a) != 0;
    }
    return walk(&a, [&b](const PipeMoveElement* e) { return e == &b; }, [](const PipeMoveElement*, int, int) {});
  }
  const PipeMoveElement* begin_element() const override { return begin.get(); }
  const PipeMoveElement* end_element() const override { return end.get(); }
  void check_draw_order() override {
    const std::vector<PipeMoveElement*> sorted = by_order(elements);
    note_order_faults(sorted, welding_layer(sorted));
  }
  void set_cursor_request(int kind) override { owner.set_cursor_request(kind); }
  void play_sound(const char* name) override {
    if (sound_player)
      sound_player(name);
    else
      gleam::play_sound(name, false, true);
  }
  void post_event() override {
    if (settings_ptr && settings_ptr->on_event) settings_ptr->on_event();
  }
  std::shared_ptr<Gleam::Image> image(const std::string& name) override { return resources.image(name); }
  void spark_drawn() override { ++sparks; }

  // The pieces that links join to `start`, itself among them; none without a start.
  std::unordered_set<const PipeMoveElement*> network_of(const PipeMoveElement* start) const {
    std::unordered_set<const PipeMoveElement*> reached;
    if (start == nullptr) return reached;
    reached.insert(start);
    walk(
        start,
        [&reached](const PipeMoveElement* e) {
          reached.insert(e);
          return false;
        },
        [](const PipeMoveElement*, int, int) {});
    return reached;
  }

  bool fixed_reachable(const PipeMoveElement& piece) const {
    if (piece.fixed()) return true;
    return walk(&piece, [](const PipeMoveElement* e) { return e->fixed(); }, [](const PipeMoveElement*, int, int) {});
  }

  std::shared_ptr<PipeMoveElement> under_mouse() const {
    const Point2I mouse = mouse_position();
    std::shared_ptr<PipeMoveElement> best;
    for (const auto& e : elements) {
      Gleam::MemoryImage* picture = e->image().get();
      if (picture == nullptr) continue;
      const Point2I p = mouse - e->screen_position();
      if (p.x < 0 || p.y < 0 || p.x >= picture->Width() || p.y >= picture->Height()) continue;
      if (alpha_at(*picture, p.x, p.y) < kPickAlpha) continue;
      if (!best || e->order() > best->order()) best = e;
    }
    return best;
  }

  bool overlaps(const PipeMoveElement& piece, Point2I at) const {
    Gleam::MemoryImage* picture = piece.image().get();
    if (picture == nullptr) return false;
    const uint32_t visible = settings_ptr->visible_pixel_alpha;
    for (const auto& s : elements) {
      if (s.get() == &piece) continue;
      if (s->image_state() != PipeMoveElement::image_state_attached &&
          s->image_state() != PipeMoveElement::image_state_attaching)
        continue;
      Gleam::MemoryImage* other = s->image().get();
      if (other == nullptr) continue;
      const Point2I o = s->screen_position();
      const int left = std::max(at.x, o.x), right = std::min(at.x + picture->Width(), o.x + other->Width());
      const int top = std::max(at.y, o.y), bottom = std::min(at.y + picture->Height(), o.y + other->Height());
      for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
          if (alpha_at(*other, x - o.x, y - o.y) >= visible && alpha_at(*picture, x - at.x, y - at.y) >= visible)
            return true;
    }
    return false;
  }

  std::vector<AttachResult> attach_positions(const PipeMoveElement& piece, unsigned radius) const {
    std::map<std::pair<int, int>, AttachResult> found;
    const std::shared_ptr<PipeMoveElement> self = find_element(&piece);
    const Point2I here = piece.screen_position();
    const auto limit = static_cast<int64_t>(radius) * static_cast<int64_t>(radius);
    for (const auto& o : elements) {
      if (o.get() == &piece || !(o->attached() || o->is_welding())) continue;
      for (int i = 0; i < 4; ++i) {
        const int opposite = (i + 2) % 4;
        const std::vector<ElementConnection>& theirs = o->sides()[static_cast<size_t>(i)].connections;
        const std::vector<ElementConnection>& ours = piece.sides()[static_cast<size_t>(opposite)].connections;
        for (size_t j = 0; j < theirs.size(); ++j)
          for (size_t k = 0; k < ours.size(); ++k) {
            const ElementConnection& c = theirs[j];
            const ElementConnection& d = ours[k];
            if (c.end - c.start != d.end - d.start || c.color != d.color) continue;
            const Point2I u = o->screen_position() + c.start + side_normal(i) - d.start;
            const int64_t dx = u.x - here.x, dy = u.y - here.y;
            if (dx * dx + dy * dy > limit || overlaps(piece, u)) continue;
            AttachResult& r = found[{u.x, u.y}];
            r.position = {static_cast<float>(u.x), static_cast<float>(u.y)};
            r.pairs.push_back({ConnectionId{self, opposite, static_cast<int>(k)}, ConnectionId{o, i, static_cast<int>(j)}});
          }
      }
    }
    std::vector<AttachResult> results;
    results.reserve(found.size());
    for (auto& [at, r] : found) results.push_back(std::move(r));
    return results;
  }

  PipeMove& owner;
  game::lib::ImagesCache resources;
  std::shared_ptr<PipeMoveSettings> settings_ptr;
  std::shared_ptr<Gleam::Image> background;
  std::vector<std::shared_ptr<PipeMoveElement>> elements;
  std::shared_ptr<PipeMoveElement> begin;
  std::shared_ptr<PipeMoveElement> end;
  std::shared_ptr<PipeMoveElement> catched;
  bool complete = false;
  bool testing_on = false;
  std::vector<std::shared_ptr<PipeLeak>> leaks;
  int sparks = 0;
  // Taken as each frame's updates begin.
  bool frame_busy = false;
  const PipeMoveElement* frame_under_mouse = nullptr;
  // The networks of the begin and the end piece, walked again when links have changed since.
  mutable std::unordered_set<const PipeMoveElement*> begin_network;
  mutable std::unordered_set<const PipeMoveElement*> end_network;
  mutable bool networks_stale = true;
  std::function<void(const std::string&)> sound_player;
  // The nearest that another fitting place of a loose piece lies to its own, in the pieces' laid
  // picture (infinite when none lies within twice the attach radius); see closest_other_fit.
  float other_fit_apart = std::numeric_limits<float>::infinity();

  void find_closest_other_fit(const PipeMovePrecomputeData& data, unsigned radius);
};

// A held piece glides to the first fitting place within the attach radius, which the player
// tells from the others by dropping it nearer: with every piece in its place, a loose piece's mark
// meets an alike mark (facing it, as long, of its colour) across its own joint, and the places
// where it would meet another alike mark must lie more than twice the radius away. Marks are
// sorted into cells of twice the radius by kind, so that only neighbours are compared.
void PipeMove::Impl::find_closest_other_fit(const PipeMovePrecomputeData& data, unsigned radius) {
  other_fit_apart = std::numeric_limits<float>::infinity();
  const int64_t cell = std::max<int64_t>(2 * static_cast<int64_t>(radius), 1);
  // A mark's kind as its partner sees it: the normal it faces from, its length and colour.
  using Kind = std::tuple<int, int, int, int, uint32_t>;
  const auto kind = [](Point2I normal, const ConnectionMark& mark) {
    return Kind{normal.x, normal.y, mark.end.x - mark.start.x, mark.end.y - mark.start.y, mark.color.ToArgb()};
  };
  const auto cell_of = [cell](Point2I p) {
    const auto floor_div = [cell](int64_t v) { return v >= 0 ? v / cell : -((-v + cell - 1) / cell); };
    return std::pair{floor_div(p.x), floor_div(p.y)};
  };
  // Where a partner's start would lie across each mark, with the piece that owns the mark.
  std::map<std::pair<Kind, std::pair<int64_t, int64_t>>, std::vector<std::pair<Point2I, size_t>>> across;
  for (size_t o = 0; o < data.templates.size(); ++o)
    for (const ConnectionMark& c : data.templates[o].marks) {
      const Point2I where = data.templates[o].piece.pos + c.start + c.normal;
      across[{kind(c.normal, c), cell_of(where)}].push_back({where, o});
    }
  for (size_t p = 0; p < data.templates.size(); ++p) {
    const ElementTemplate& t = data.templates[p];
    if (is_begin_colour(t.piece.color) || is_end_colour(t.piece.color)) continue;
    for (const ConnectionMark& d : t.marks) {
      const Point2I own = t.piece.pos + d.start;
      const Kind wanted = kind({-d.normal.x, -d.normal.y}, d);
      const auto [cx, cy] = cell_of(own);
      for (int64_t y = cy - 1; y <= cy + 1; ++y)
        for (int64_t x = cx - 1; x <= cx + 1; ++x) {
          const auto it = across.find({wanted, {x, y}});
          if (it == across.end()) continue;
          for (const auto& [where, holder] : it->second) {
            if (holder == p || where == own) continue;
            const float dx = static_cast<float>(where.x - own.x), dy = static_cast<float>(where.y - own.y);
            other_fit_apart = std::min(other_fit_apart, std::sqrt(dx * dx + dy * dy));
          }
        }
    }
  }
}

void PipeMove::Impl::create_elements(const PipeMovePrecomputeData& data) {
  ProfileBlock profile("PipeMove::Impl::create_elements()");
  const ZoneCompound& zones = settings_ptr->elements_creation_zones;
  int n = 1;
  for (const ElementTemplate& t : data.templates) {
    const int order = n++;
    Point2I start;
    if (zones.members().empty()) {
      expect_failed("!settings->elements_creation_zones.zones().empty()");
    } else {
      // Float rounding can leave the pick a hair past the last member, which then takes it.
      std::shared_ptr<Zone> member = zones.pick_member();
      if (!member) member = zones.members().back();
      if (const auto* box = dynamic_cast<const ZoneBox*>(member.get())) {
        RectF rect = box->rect();
        const int w = t.piece.image ? t.piece.image->Width() : 0;
        const int h = t.piece.image ? t.piece.image->Height() : 0;
        rect.right = std::max(rect.left, rect.right - static_cast<float>(w));
        rect.bottom = std::max(rect.top, rect.bottom - static_cast<float>(h));
        const Vector2F p = ZoneBox(rect).random_point();
        start = {static_cast<int>(p.x), static_cast<int>(p.y)};
      }
    }
    auto piece = std::make_shared<PipeMoveElement>(*this, t.piece.image, t.piece.shadow, start, order);
    for (const ConnectionMark& mark : t.marks) piece->add_connection(mark);
    if (is_begin_colour(t.piece.color) || is_end_colour(t.piece.color)) {
      piece->make_fixed(t.piece.pos);
      (is_begin_colour(t.piece.color) ? begin : end) = piece;
      networks_stale = true;
    }
    elements.push_back(std::move(piece));
  }
}

PipeMove::PipeMove() : m(std::make_unique<Impl>(*this)) {}

PipeMove::~PipeMove() {
  // The leaks and the pieces ask the game for its settings as they go.
  m->leaks.clear();
  m->catched.reset();
  m->begin.reset();
  m->end.reset();
  m->elements.clear();
}

void PipeMove::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                      std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) {
  ProfileBlock profile("PipeMove::create()");
  clear();
  // A game made again starts afresh: clear keeps the fixed and held pieces, the leaks, the test,
  // the win and the pictures.
  m->leaks.clear();
  m->catched.reset();
  m->begin.reset();
  m->end.reset();
  m->complete = false;
  m->testing_on = false;
  m->sparks = 0;
  m->background.reset();
  m->resources.clear();
  m->settings_ptr = std::dynamic_pointer_cast<PipeMoveSettings>(settings);
  if (!VAROK_EXPECT(m->settings_ptr)) return;
  std::shared_ptr<PipeMovePrecomputeData> data = std::dynamic_pointer_cast<PipeMovePrecomputeData>(precomputed);
  if (!data) {
    data = std::make_shared<PipeMovePrecomputeData>();
    data->load(*m->settings_ptr);
  }
  if (data->fault()) throw *data->fault();
  m->find_closest_other_fit(*data, m->settings_ptr->attach_radius);
  m->background = data->background;
  if (m->background) m->resources.add_image(m->background);
  m->create_elements(*data);
}

void PipeMove::clear() {
  m->settings_ptr.reset();
  m->elements.clear();
  m->frame_busy = false;
  m->frame_under_mouse = nullptr;
  m->networks_stale = true;
}

void PipeMove::draw(Gleam::Graphics& g) {
  ProfileBlock profile("PipeMove::draw()");
  if (!m->settings_ptr) return;
  const bool debug = debug_out();
  {
    ProfileBlock scope("background");
    if (m->background) g.DrawImage(m->background.get(), 0, 0);
  }
  {
    ProfileBlock scope("elements");
    m->sparks = 0;
    std::vector<PipeMoveElement*> sorted;
    size_t layer = 0;
    {
      ProfileBlock sort("sort");
      sorted = by_order(m->elements);
      layer = welding_layer(sorted);
      note_order_faults(sorted, layer);
    }
    ProfileBlock draw("draw");
    for (PipeMoveElement* e : sorted) e->draw_shadow(g);
    for (size_t i = 0; i < sorted.size(); ++i) {
      sorted[i]->draw(g, debug);
      if (i == layer)
        for (const auto& e : m->elements) e->draw_welding_effects(g);
    }
  }
  if (debug) {
    ProfileBlock scope("debug_out");
    g.SetFont(gleam::skin_access().font("DebugFont"));
    g.SetColor(Gleam::Color(255, 255, 255));
    g.DrawString(u"welding_effects_num: " + to_wide(std::to_string(m->sparks)), 50, 80);
  }
  {
    ProfileBlock scope("leaks");
    for (const auto& leak : m->leaks) leak->draw(g);
  }
  if (debug) {
    ProfileBlock scope("debug_out");
    g.SetFont(gleam::skin_access().font("DebugFont"));
    g.SetColor(Gleam::Color(255, 255, 255));
    g.DrawString(u"Num elements: " + to_wide(std::to_string(m->elements.size())), 50, 20);
    g.DrawString(u"connections_free from start: " + to_wide(std::to_string(free_connections(m->begin.get()).size())),
                 50, 50);
  }
}

bool PipeMove::is_finished() { return m->complete; }

void PipeMove::require_playable() const {
  if (!m->settings_ptr) return;
  const PipeMoveSettings& s = *m->settings_ptr;
  // A loose piece starts anywhere in a zone, at most its own size short of the zone's far edges:
  // wherever that is, the whole piece lies in the window, where the player finds it.
  int widest = 0, tallest = 0;
  for (const auto& e : m->elements)
    if (!e->fixed() && e->image()) {
      widest = std::max(widest, e->image()->Width());
      tallest = std::max(tallest, e->image()->Height());
    }
  for (size_t z = 0; z < s.elements_creation_zones.members().size(); ++z) {
    const auto* box = dynamic_cast<const ZoneBox*>(s.elements_creation_zones.members()[z].get());
    if (box == nullptr) continue;
    const RectF& r = box->rect();
    game::gui::require_in_window({r.left, r.top, std::max(r.right, r.left + static_cast<float>(widest)),
                                  std::max(r.bottom, r.top + static_cast<float>(tallest))},
                                 "A creation zone with a loose piece at its edge",
                                 s.key + "/elements_creation_zone_" + std::to_string(z) + "/@position", "");
  }
  game::gui::require_tolerance(static_cast<float>(s.attach_radius), m->other_fit_apart,
                               "The attach radius (between a piece's place and another that fits it)",
                               s.key + "/@attach_radius", std::to_string(s.attach_radius));
}

void PipeMove::set_testing(bool on) {
  m->testing_on = on;
  if (!on) {
    m->leaks.clear();
    return;
  }
  // Without a begin piece there is no network to test (the data refuses such a cut).
  if (!m->begin || !m->settings_ptr) return;
  const std::vector<ConnectionId> open = free_connections(m->begin.get());
  if (open.empty()) {
    m->complete = true;
    return;
  }
  if (!m->leaks.empty()) expect_failed("m->leaks.empty()");
  m->play_sound(kLeakSound);
  for (const ConnectionId& id : open) {
    const std::shared_ptr<PipeMoveElement> e = id.element.lock();
    if (!e) {
      expect_failed("!id.element.expired()");
      continue;
    }
    const ElementSide& side = e->sides()[static_cast<size_t>(id.side)];
    const ElementConnection& c = side.connections[static_cast<size_t>(id.index)];
    const Point2I at = e->screen_position();
    m->leaks.push_back(std::make_shared<PipeLeak>(at + c.start, at + c.end, side.normal, *this));
  }
}

bool PipeMove::testing() const { return m->testing_on; }

const PipeMoveSettings* PipeMove::settings() const { return m->settings_ptr.get(); }

const std::vector<std::shared_ptr<PipeMoveElement>>& PipeMove::elements() const { return m->elements; }

const std::vector<std::shared_ptr<PipeLeak>>& PipeMove::leaks() const { return m->leaks; }

const std::shared_ptr<PipeMoveElement>& PipeMove::begin_element() const { return m->begin; }

const std::shared_ptr<PipeMoveElement>& PipeMove::end_element() const { return m->end; }

std::shared_ptr<Gleam::Image> PipeMove::image(const std::string& name) { return m->resources.image(name); }

int PipeMove::sparks_drawn() const { return m->sparks; }

void PipeMove::set_sound_player(std::function<void(const std::string&)> player) {
  m->sound_player = std::move(player);
}

Point2I PipeMove::mouse_position() const { return m->mouse_position(); }

std::shared_ptr<PipeMoveElement> PipeMove::element_under_mouse() const { return m->under_mouse(); }

bool PipeMove::overlaps_placed(const PipeMoveElement& piece, Point2I at) const {
  return m->settings_ptr && m->overlaps(piece, at);
}

std::vector<AttachResult> PipeMove::find_attach_positions(const PipeMoveElement& piece, unsigned radius) const {
  if (!m->settings_ptr) return {};
  return m->attach_positions(piece, radius);
}

std::vector<ConnectionId> PipeMove::free_connections(const PipeMoveElement* start) const {
  std::vector<ConnectionId> open;
  const std::shared_ptr<PipeMoveElement> first = start != nullptr ? m->find_element(start) : nullptr;
  if (!first) return open;
  m->walk(first.get(), [](const PipeMoveElement*) { return false; },
          [this, &open](const PipeMoveElement* e, int side, int index) {
            open.push_back(ConnectionId{m->find_element(e), side, index});
          });
  return open;
}

bool PipeMove::connected(const PipeMoveElement* a, const PipeMoveElement* b) const {
  if (a == nullptr || b == nullptr) return false;
  return m->connected(*a, *b);
}

bool PipeMove::connected_to_fixed(const PipeMoveElement& piece) const { return m->fixed_reachable(piece); }

int PipeMove::max_order() const { return m->max_order(); }

void PipeMove::check_draw_order() const { m->check_draw_order(); }

void PipeMove::on_update(float dt) {
  ProfileBlock profile("PipeMove::on_update()");
  if (!m->settings_ptr) return;
  // Asked once for all the pieces' cursors: each is a pass over every piece.
  m->frame_busy = m->busy();
  m->frame_under_mouse = m->under_mouse().get();
  // By index: a piece's update may make others fall off, never adds or removes one.
  for (size_t i = 0; i < m->elements.size(); ++i) m->elements[i]->update(dt);
  for (const auto& leak : m->leaks) leak->update(dt);
}

void PipeMove::on_select_press() {
  if (m->testing_on || !m->settings_ptr) return;
  if (std::shared_ptr<PipeMoveElement> piece = m->under_mouse()) {
    m->catched = piece;
    piece->on_catch();
  }
}

void PipeMove::on_select_release() {
  // After clear the held piece stays, but without settings it could not weld.
  if (m->testing_on || !m->catched || !m->settings_ptr) return;
  m->catched->on_release();
  m->catched.reset();
}

}  // namespace varok::pipe_move
