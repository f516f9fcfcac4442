#pragma once
// One piece of the pipe move: a cut piece with its connections on its four sides, and its life:
// lying loose, held and dragged, gliding onto a fitting position, held in place, welding, welded,
// pulled out and falling off when its network loses the way to a fixed piece. Where it may go
// and what it links to are the game's rules, asked through PipeMoveElementHost, so that the
// piece can be driven on its own.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Color.h"
#include "logic/Mover1D.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::gleam {
class AnimationSpot;
}

namespace varok::pipe_move {

class PipeMoveElement;
class PipeMoveSettings;

using Vector2F = math::Vector2<float>;

// A connection of a piece: open while `element` is empty or gone.
struct ConnectionId {
  std::weak_ptr<PipeMoveElement> element;
  int side = 0;
  int index = 0;
};

struct ElementConnection {
  Point2I start;
  Point2I end;
  Gleam::Color color;
  ConnectionId link;
};

struct ElementSide {
  Point2I start;
  Point2I end;
  Point2I normal;
  std::vector<ElementConnection> connections;
};

// A place a piece glides to: its top-left corner, and its own connections (first, the element
// left empty) paired with those of the pieces it meets there.
struct AttachResult {
  Vector2F position;
  std::vector<std::pair<ConnectionId, ConnectionId>> pairs;
};

// The game as a piece sees it.
class PipeMoveElementHost {
 public:
  virtual ~PipeMoveElementHost() = default;
  virtual const PipeMoveSettings& settings() const = 0;
  virtual Point2I mouse_position() const = 0;
  virtual bool busy() const = 0;
  // As this frame's updates began, asked once for all the pieces' cursors: whether the game was
  // busy, and the piece under the mouse.
  virtual bool busy_as_frame_began() const = 0;
  virtual const PipeMoveElement* under_mouse_as_frame_began() const = 0;
  virtual bool testing() const = 0;
  virtual int max_order() const = 0;
  virtual std::vector<AttachResult> attach_positions_if_idle(PipeMoveElement& element, unsigned radius) = 0;
  // After a piece started welding: the first loose piece lying exactly where it fits welds too.
  virtual void weld_fitting_elements() = 0;
  virtual void link_pairs(PipeMoveElement& element, const std::vector<std::pair<ConnectionId, ConnectionId>>& pairs) = 0;
  virtual void unlink_element(PipeMoveElement& element) = 0;
  virtual bool connected(const PipeMoveElement& a, const PipeMoveElement& b) const = 0;
  virtual const PipeMoveElement* begin_element() const = 0;
  virtual const PipeMoveElement* end_element() const = 0;
  virtual void check_draw_order() = 0;
  virtual void set_cursor_request(int kind) = 0;
  virtual void play_sound(const char* name) = 0;
  // The settings' on_event: the screen posts its glide action.
  virtual void post_event() = 0;
  // The game's picture store: the picture of a name, loaded on first use; empty when missing.
  virtual std::shared_ptr<Gleam::Image> image(const std::string& name) = 0;
  // A welding spark was drawn this frame (the debug overlay counts them).
  virtual void spark_drawn() = 0;
};

class PipeMoveElement : public std::enable_shared_from_this<PipeMoveElement> {
 public:
  enum ImageState { image_state_not_attached = 0, image_state_attached = 1, image_state_attaching = 2,
                    image_state_detaching = 3 };

  // A welding spark: runs along one of the piece's own connections as the weld goes on.
  class AttachingEffect;

  PipeMoveElement(PipeMoveElementHost& host, std::shared_ptr<Gleam::MemoryImage> image,
                  std::shared_ptr<Gleam::MemoryImage> shadow, Point2I start, int order);
  ~PipeMoveElement();
  PipeMoveElement(const PipeMoveElement&) = delete;
  PipeMoveElement& operator=(const PipeMoveElement&) = delete;

  // To the side whose outward normal is the mark's; dropped and noted when none is.
  void add_connection(const ConnectionMark& mark);
  // Sets it in place for good: a begin or end piece at its position in the pipe picture.
  void make_fixed(Point2I position);

  void update(float dt);
  // Tinted and scaled; at its fractional position while it glides, else on whole pixels. With
  // `show_connections` (the developer's debug output) each connection is outlined, red while open.
  void draw(Gleam::Graphics& g, bool show_connections);
  void draw_shadow(Gleam::Graphics& g);
  void draw_welding_effects(Gleam::Graphics& g);
  void on_catch();
  void on_release();
  bool is_under(Point2I point) const;

  void start_attaching(const AttachResult& r);
  void on_attached(const AttachResult& r);
  void start_welding(const AttachResult& r);
  void finish_welding(const AttachResult& r);
  void start_detaching(bool follow_mouse);
  void on_detached(Vector2F position);
  // Cut off from every fixed piece: it comes loose where it lies, its shadow at a loose piece's
  // offset.
  void fall_off(Vector2F position);
  void set_order(int order);

  int image_state() const { return m_image_state; }
  bool is_catched() const { return m_catched; }
  bool attached() const { return m_attached; }
  bool fixed() const { return m_fixed; }
  bool is_welding() const { return !m_welding_effects.empty(); }
  int welding_sparks() const { return static_cast<int>(m_welding_effects.size()); }
  float welding_progress() const { return m_welding_progress; }
  int order() const { return m_order; }
  Vector2F position() const { return m_position; }
  Vector2F shadow_position() const { return m_shadow_position; }
  Point2I screen_position() const;
  Point2I shadow_screen_position() const;
  const Gleam::Color& color() const { return m_color; }
  float current_scale() const;
  Gleam::Color target_color() const;
  const std::vector<ElementSide>& sides() const { return m_sides; }
  std::vector<ElementSide>& sides() { return m_sides; }
  const std::shared_ptr<Gleam::MemoryImage>& image() const { return m_image; }

 private:
  // Glides a position by a whole displacement with the settings' accelerated mover.
  struct ShiftMover {
    Vector2F* target = nullptr;
    Vector2F direction;
    game::lib::Mover1D mover;
    float last = 0;
    bool running = false;
    void start(Vector2F displacement, const game::lib::Mover1DParams& params);
    void update(float dt);
    bool finished() const { return !running; }
  };
  struct MouseFollower {
    Vector2F* target = nullptr;
    bool active = false;
    Point2I last;
  };

  const PipeMoveSettings& settings() const;
  void set_following(bool on);
  void follow();
  void update_color(float dt);
  int order_of_partner(const AttachResult& r) const;
  void start_sparks(const AttachResult& r);

  PipeMoveElementHost& m_host;
  bool m_catched = false;
  bool m_attached = false;
  bool m_fixed = false;
  bool m_weld_pending = false;
  int m_image_state = image_state_not_attached;
  std::shared_ptr<Gleam::MemoryImage> m_image;
  Gleam::Color m_color{255, 255, 255, 255};
  std::shared_ptr<Gleam::MemoryImage> m_shadow_image;
  Vector2F m_position;
  Vector2F m_shadow_position;
  int m_order = 0;
  std::vector<ElementSide> m_sides;
  AttachResult m_attach_result;
  Point2I m_catch_point;
  float m_welding_progress = 0;
  std::vector<std::shared_ptr<AttachingEffect>> m_welding_effects;
  std::unique_ptr<gleam::AnimationSpot> m_spot;
  std::unique_ptr<gleam::AnimationSpot> m_shadow_spot;
  ShiftMover m_element_shift;
  ShiftMover m_shadow_shift;
  MouseFollower m_element_follower;
  MouseFollower m_shadow_follower;
};

}  // namespace varok::pipe_move
