/*
 * Reads a line-based text into an Animation and prints an Animation back in the same text form.
 * parse_description cuts each line into words with a Line and hands it to one Builder, which keeps
 * the open object or locator and gathers its controllers until finish closes it. Objects and
 * locators have no closing statement, so finish runs when the next one opens and once more after
 * the last line. describe goes the other way through a Printer, and puts its lines in an order the
 * Builder accepts. The name tables are shared by both directions, so a keyword read and a keyword
 * printed stand for the same index.
 */
#include "src/varok/gleam/a3d/A3dDescription.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "src/varok/Bounded.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/a3d/TextureAnimation.h"

namespace varok::gleam::a3d {

namespace {

// The position in the table is the number passed to channel(i) of both texture controllers, so the
// order must match theirs, and the loops over five channels rely on its length.
const char* const channel_names[] = {"u_offset", "v_offset", "u_scale", "v_scale", "rotation"};
// The position is the loop mode number itself: the Builder stores the index it finds, and
// print_loop looks the name up by mode.
const char* const loop_names[] = {"clamp", "repeat", "ping_pong"};

// The ends the .a3d readers hold the values to: key times and clip times within an hour, a frame
// within a minute, transformation and placement values within the place range, an alpha a share,
// indices and counts within a thousand textures or targets and a million vertices.
constexpr Range<float> key_time{0.0f, 3600.0f};
constexpr Range<float> frame_time{0.0f, 60.0f};
constexpr Range<float> value_place = bounds::place_f;
constexpr Range<int32_t> list_index{0, 1000};
constexpr Range<int32_t> vertex_index{0, 1000000};

// Thrown while a statement is handled and caught in parse_description, which puts the line number
// in front, as the code that throws does not know it.
struct SyntaxError {
  std::string text;
};

// The words of one line, split at white space, so a carriage return left at the end of a line is
// dropped too. The keyword is word zero inside, and word(0) is the first value after it. keyword()
// and arguments() need a line that is not empty.
class Line {
 public:
  explicit Line(const std::string& text) {
    // Without a "#", find gives npos and substr takes the whole line. The mark also works inside a
    // word: "alpha 0.5#half" leaves "alpha" and "0.5".
    std::istringstream words(text.substr(0, text.find('#')));
    for (std::string word; words >> word;) m_words.push_back(word);
  }
  bool empty() const { return m_words.empty(); }
  const std::string& keyword() const { return m_words[0]; }
  size_t arguments() const { return m_words.size() - 1; }
  void expect(size_t n) const {
    if (arguments() != n) throw SyntaxError{keyword() + " takes " + std::to_string(n) + " values"};
  }
  // Statements call expect first: at() would throw std::out_of_range for a missing word, and
  // parse_description catches SyntaxError only.
  const std::string& word(size_t i) const { return m_words.at(i + 1); }
  // A number within its range; a word that is no number, or one outside (NaN included), is an
  // error naming the statement, since the .a3d made from it would be refused as damaged.
  float number(size_t i, Range<float> range) const {
    const std::string& w = word(i);
    char* end = nullptr;
    const float value = std::strtof(w.c_str(), &end);
    // The whole word must be used up, so "1.5x" is refused instead of being read as 1.5.
    if (w.empty() || *end != '\0') throw SyntaxError{"not a number: " + w};
    if (!range.contains(value)) throw SyntaxError{keyword() + " value " + w + " is outside " + range_text(range)};
    return value;
  }
  int32_t integer(size_t i, Range<int32_t> range) const {
    const std::string& w = word(i);
    char* end = nullptr;
    const long value = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || *end != '\0') throw SyntaxError{"not a whole number: " + w};
    // Compared as long, before the cast, so the cast cannot lose anything. strtol gives the
    // largest or smallest long on overflow, which falls outside the range as well. Both ends
    // belong to the range: with list_index, 1000 passes and 1001 does not.
    if (value < range.low || value > range.high)
      throw SyntaxError{keyword() + " value " + w + " is outside " + range_text(range)};
    return static_cast<int32_t>(value);
  }
  uint32_t color(size_t i) const {
    const std::string& w = word(i);
    char* end = nullptr;
    const unsigned long value = std::strtoul(w.c_str(), &end, 16);
    // Exactly eight characters are needed, so a short colour such as ff00ff is refused instead of
    // being read with leading zeros.
    if (w.size() != 8 || *end != '\0') throw SyntaxError{"not a colour of 8 hex digits: " + w};
    return static_cast<uint32_t>(value);
  }
  // Places and texture coordinates keep to the place range, as the .a3d reader holds them.
  Vertex vertex() const {
    expect(6);
    const Range<float> place = bounds::place_f;
    return Vertex{number(0, place), number(1, place), number(2, place), number(3, place), number(4, place), color(5)};
  }

 private:
  std::vector<std::string> m_words;
};

// Gives the index for channel(i), and throws for an unknown name, so callers need not check the
// result.
int channel_index(const std::string& name) {
  for (int i = 0; i < 5; ++i) {
    if (name == channel_names[i]) return i;
  }
  throw SyntaxError{"no texture channel " + name};
}

// Creates the curve at its first key. A kind of key that never occurs leaves its handle null,
// which close_track and Printer::track test for.
template <class Curve>
Curve& curve_of(PtrRefsHandle<Curve>& handle) {
  if (!handle) handle = make_refs<Curve>();
  return *handle;
}

// Sets the range from the first to the last key held: keys at 0, 0.5 and 2 give 0 to 2. An empty
// curve is left as it is, since front() and back() need a key.
template <class Keys>
void close_range(Keys& keys) {
  if (!keys.empty()) keys.set_range(keys.keys().front().time, keys.keys().back().time);
}

// Sets the ranges of the curves first and only then has the track update its own. The loop mode
// comes last and is set even on a track without keys.
template <class Track>
void close_track(Track& track, uint32_t loop) {
  if (track.position_keys) close_range(*track.position_keys);
  if (track.rotation_keys) close_range(*track.rotation_keys);
  if (track.scale_keys) close_range(*track.scale_keys);
  track.update_range();
  track.set_loop_mode(loop);
}

// Keys of a transformation track from a line: position, rotation or scale.
template <class Track>
bool add_track_key(Track& track, const std::string& kind, const Line& line) {
  // `kind` is passed apart from the line because the caller strips "step_" from it, while error
  // messages still show the keyword as written. Value 0 is the time, and the components follow.
  // False means that the statement is no track key; a track key with bad values throws.
  if (kind == "position" || kind == "scale") {
    line.expect(4);
    auto& handle = kind == "position" ? track.position_keys : track.scale_keys;
    curve_of(handle).add_key(
        math::Vector3{line.number(1, value_place), line.number(2, value_place), line.number(3, value_place)},
        line.number(0, key_time));
    return true;
  }
  if (kind == "rotation") {
    line.expect(5);
    curve_of(track.rotation_keys)
        .add_key(math::Quaternion{line.number(1, value_place), line.number(2, value_place), line.number(3, value_place),
                                  line.number(4, value_place)},
                 line.number(0, key_time));
    return true;
  }
  return false;
}

// Applies statements to the animation in the order of the text. At most one of m_object and
// m_locator is set, and the controllers being gathered belong to that one. Whoever feeds it must
// call finish after the last statement, or the last object stays without its controllers and
// ranges.
class Builder {
 public:
  explicit Builder(Animation& animation) : m_animation(animation) {}

  // "object", "locator" and "loop" are tested first because they are accepted whatever is open.
  // After that an open locator takes track keys only, and everything else needs an open object.
  void statement(const Line& line) {
    const std::string& k = line.keyword();
    if (k == "object") {
      line.expect(0);
      // The previous object is finished before the list grows, so its pointer is not used after
      // emplace_back.
      finish();
      m_object = &m_animation.objects().emplace_back();
      return;
    }
    if (k == "locator") {
      line.expect(1);
      finish();
      // emplace would keep an existing track and return it, mixing old and new keys. Erasing first
      // makes a repeated locator name start again with an empty track.
      m_animation.named_controllers().erase(line.word(0));
      m_locator = &m_animation.named_controllers().emplace(line.word(0), g::TransformationController()).first->second;
      return;
    }
    if (k == "loop") {
      line.expect(1);
      // An unknown name leaves m_loop unchanged, so the comparison after the loop fails and
      // throws. The mode is only noted here and applied in finish, so the line may stand anywhere
      // within its object, and the last one counts.
      for (uint32_t i = 0; i < 3; ++i) {
        if (line.word(0) == loop_names[i]) m_loop = i;
      }
      if (line.word(0) != loop_names[m_loop]) throw SyntaxError{"no loop mode " + line.word(0)};
      return;
    }
    if (m_locator) {
      if (!add_track_key(*m_locator, k, line)) throw SyntaxError{"a locator has no " + k};
      return;
    }
    if (!m_object) throw SyntaxError{k + " before the first object"};
    Object& o = *m_object;
    if (add_track_key(o.transformation, k, line)) return;
    // "step_rotation" is passed on as "rotation" for the discrete track. Any other "step_" word
    // goes on to the chain below, which knows step_channel and refuses the rest.
    if (k.starts_with("step_") && k != "step_channel" && add_track_key(o.discrete_transformation, k.substr(5), line)) {
      return;
    }
    if (k == "texture") {
      line.expect(1);
      o.material.set_texture_name(line.word(0));
    } else if (k == "texture_names") {
      for (size_t i = 0; i < line.arguments(); ++i) o.material.add_texture_name(line.word(i));
    } else if (k == "blend") {
      line.expect(1);
      o.material.set_blend_mode(line.integer(0, list_index));
    } else if (k == "alpha") {
      line.expect(1);
      o.material.set_alpha(line.number(0, bounds::unit));
    } else if (k == "discrete") {
      line.expect(0);
      o.discrete = true;
    } else if (k == "vertex") {
      o.mesh.vertices.push_back(line.vertex());
    } else if (k == "triangle" || k == "morph_triangle") {
      line.expect(3);
      auto& indices = k == "triangle" ? o.mesh.indices : o.morph.indices;
      for (size_t i = 0; i < 3; ++i) indices.push_back(static_cast<uint32_t>(line.integer(i, vertex_index)));
    } else if (k == "alpha_key") {
      line.expect(2);
      // The text gives the time first, while add_key takes the value first: "alpha_key 0.5 1" is
      // the value 1 at time 0.5. The keys wait in the Builder, and finish makes one controller of
      // them.
      m_alpha.add_key(line.number(1, bounds::unit), line.number(0, key_time));
    } else if (k == "morph_target") {
      line.expect(0);
      o.morph.targets.emplace_back();
    } else if (k == "target_vertex") {
      if (o.morph.targets.empty()) throw SyntaxError{"target_vertex before morph_target"};
      // Vertices go to the target opened last, so each morph_target line starts a new group.
      o.morph.targets.back().push_back(line.vertex());
    } else if (k == "morph_key") {
      line.expect(2);
      o.morph.keys.add_key(line.integer(1, list_index), line.number(0, key_time));
    } else if (k == "morph_time_key") {
      line.expect(2);
      m_morph_time.add_key(line.number(1, key_time), line.number(0, key_time));
    } else if (k == "sequence") {
      line.expect(3);
      auto sequence = std::make_shared<TextureSequence>();
      sequence->set_count(line.integer(0, list_index));
      sequence->set_frame_duration(line.number(1, frame_time));
      sequence->set_start_time(line.number(2, key_time));
      m_texture_animation = sequence;
    } else if (k == "switcher") {
      line.expect(2);
      m_switcher = std::make_shared<TextureSwitcher>();
      m_switcher->set_count(line.integer(0, list_index));
      m_switcher->set_end_time(line.number(1, key_time));
      // Both pointers share one switcher: m_switcher lets later switch_key and switch_name lines
      // add to it, and m_texture_animation is what finish hands to the controller.
      m_texture_animation = m_switcher;
    } else if (k == "switch_key" || k == "switch_name") {
      if (!m_switcher) throw SyntaxError{k + " before switcher"};
      if (k == "switch_name") {
        line.expect(1);
        m_switcher->names().push_back(line.word(0));
      } else {
        line.expect(2);
        // Unlike the interpolators' add_key, this one takes the time first.
        m_switcher->add_key(line.number(0, key_time), line.integer(1, list_index));
      }
    } else if (k == "channel") {
      line.expect(3);
      // Made at the first channel line, so an object without such lines gets no controller of this
      // kind. finish moves it out, which leaves the pointer null for the next object.
      if (!m_channels) m_channels = std::make_unique<TextureTransformationController>();
      m_channels->channel(channel_index(line.word(0))).add_key(line.number(2, value_place), line.number(1, key_time));
    } else if (k == "step_channel") {
      line.expect(3);
      if (!m_step_channels) m_step_channels = std::make_unique<DiscreteTextureTransformationController>();
      m_step_channels->channel(channel_index(line.word(0))).add_key(line.number(2, value_place), line.number(1, key_time));
    } else {
      throw SyntaxError{"unknown statement " + k};
    }
  }

  // Closes the ranges of what the last object or locator holds and gives it its controllers.
  void finish() {
    if (m_locator) close_track(*m_locator, m_loop);
    if (m_object) {
      Object& o = *m_object;
      close_track(o.transformation, m_loop);
      close_track(o.discrete_transformation, m_loop);
      close_range(o.morph.keys);
      // Added at the front: the list holds them in the reverse order.
      if (!m_alpha.empty()) o.material.add_controller(method_controller<AlphaController>(m_alpha));
      if (m_texture_animation) {
        PtrRefsHandle<TextureAnimationController> c = make_refs<TextureAnimationController>();
        c->set_animation(m_texture_animation);
        c->set_loop_mode(m_loop);
        o.material.add_controller(c);
      }
      if (m_channels) o.material.add_controller(channel_controller(std::move(m_channels)));
      if (m_step_channels) o.material.add_controller(channel_controller(std::move(m_step_channels)));
      if (!m_morph_time.empty()) o.morph.add_controller(method_controller<MorphTimeController>(m_morph_time));
    }
    m_object = nullptr;
    m_locator = nullptr;
    // Everything gathered is reset, so neither a loop mode nor keys carry over to the next object
    // or locator. A loop line before the first object is dropped here too.
    m_loop = g::Controller::repeat;
    m_alpha = {};
    m_morph_time = {};
    m_texture_animation.reset();
    m_switcher.reset();
  }

 private:
  // Makes a controller with an interpolator of its own from the gathered keys. The range is closed
  // before the new interpolator is built from them, so that it starts with the right range, and
  // finish can then empty the member for the next object.
  template <class C>
  PtrRefsHandle<g::Controller> method_controller(g::LinearFloatInterpolator& keys) {
    close_range(keys);
    PtrRefsHandle<C> c = make_refs<C>();
    c->set_interpolator(make_refs<g::LinearFloatInterpolator>(keys));
    c->update_range();
    c->set_loop_mode(m_loop);
    return c;
  }

  template <class C>
  PtrRefsHandle<g::Controller> channel_controller(std::unique_ptr<C> made) {
    for (int i = 0; i < 5; ++i) close_range(made->channel(i));
    made->update_range();
    made->set_loop_mode(m_loop);
    // release() gives up the unique_ptr's ownership; otherwise the controller would be deleted on
    // return while the handle still pointed to it.
    return PtrRefsHandle<g::Controller>(made.release());
  }

  // Held by reference, so the animation must outlive the Builder. m_object and m_locator point
  // into its containers and own nothing.
  Animation& m_animation;
  Object* m_object = nullptr;
  g::TransformationController* m_locator = nullptr;
  uint32_t m_loop = g::Controller::repeat;
  g::LinearFloatInterpolator m_alpha;
  g::LinearFloatInterpolator m_morph_time;
  std::shared_ptr<TextureAnimation> m_texture_animation;
  std::shared_ptr<TextureSwitcher> m_switcher;
  std::unique_ptr<TextureTransformationController> m_channels;
  std::unique_ptr<DiscreteTextureTransformationController> m_step_channels;
};

// Collects the text of a description. A statement is begin, then its values, then end; word puts
// the space in front of each value, so no line ends in a space.
class Printer {
 public:
  Printer& word(const std::string& w) {
    m_text += ' ';
    m_text += w;
    return *this;
  }
  Printer& number(float f) {
    char buffer[32];
    // Nine significant digits are enough for a float to be read back as the same value: 0.1f
    // prints as 0.100000001, which strtof turns into 0.1f again.
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(f));
    return word(buffer);
  }
  Printer& integer(long long i) { return word(std::to_string(i)); }
  Printer& begin(const char* keyword) {
    m_text += keyword;
    return *this;
  }
  void end() { m_text += '\n'; }
  void vertex(const char* keyword, const Vertex& v) {
    char color[16];
    // Padded with zeros because Line::color accepts eight characters only: 0xff becomes 000000ff.
    std::snprintf(color, sizeof color, "%08x", static_cast<unsigned>(v.color));
    begin(keyword).number(v.x).number(v.y).number(v.z).number(v.u).number(v.v).word(color).end();
  }
  // Prints the time before the components, as add_track_key reads them. The prefix is empty or
  // "step_", which selects the track the keys return to.
  template <class Track>
  void track(const Track& t, const char* prefix) {
    const std::string p = prefix;
    if (t.position_keys) {
      for (const auto& k : t.position_keys->keys()) {
        // The joined keyword is a temporary that lives until the end of the whole statement, and
        // begin copies it into the text at once.
        begin((p + "position").c_str()).number(k.time).number(k.value.x).number(k.value.y).number(k.value.z).end();
      }
    }
    if (t.rotation_keys) {
      for (const auto& k : t.rotation_keys->keys()) {
        begin((p + "rotation").c_str())
            .number(k.time)
            .number(k.value.x)
            .number(k.value.y)
            .number(k.value.z)
            .number(k.value.w)
            .end();
      }
    }
    if (t.scale_keys) {
      for (const auto& k : t.scale_keys->keys()) {
        begin((p + "scale").c_str()).number(k.time).number(k.value.x).number(k.value.y).number(k.value.z).end();
      }
    }
  }
  template <class C>
  void channels(const C& c, const char* keyword) {
    for (int i = 0; i < 5; ++i) {
      for (const auto& k : c.channel(i).keys()) begin(keyword).word(channel_names[i]).number(k.time).number(k.value).end();
    }
  }
  std::string& text() { return m_text; }

 private:
  std::string m_text;
};

// Repeat gets no line because the Builder starts each object and locator with it. The test against
// 3 keeps the lookup within loop_names.
void print_loop(Printer& p, uint32_t mode) {
  if (mode != g::Controller::repeat && mode < 3) p.begin("loop").word(loop_names[mode]).end();
}

}  // namespace

// Stops at the first bad statement and returns null, which frees the half-built animation. A text
// without statements gives an empty animation, not null, and `error` is left untouched on success.
std::unique_ptr<Animation> parse_description(std::string_view text, std::string& error) {
  auto animation = std::make_unique<Animation>();
  Builder builder(*animation);
  std::istringstream lines{std::string(text)};
  int number = 0;
  for (std::string text_line; std::getline(lines, text_line);) {
    ++number;
    Line line(text_line);
    if (line.empty()) continue;
    try {
      builder.statement(line);
    } catch (const SyntaxError& e) {
      error = "line " + std::to_string(number) + ": " + e.text;
      return nullptr;
    }
  }
  // No statement follows the last object or locator, so it is closed here.
  builder.finish();
  return animation;
}

std::string describe(const Animation& animation) {
  Printer p;
  for (const Object& o : animation.objects()) {
    p.begin("object").end();
    const Material& m = o.material;
    if (m.texture_names().empty()) {
      // An empty name gets no line, since "texture" without a value would be refused when read
      // back.
      if (!m.texture_name().empty()) p.begin("texture").word(m.texture_name()).end();
    } else {
      p.begin("texture_names");
      for (const std::string& name : m.texture_names()) p.word(name);
      p.end();
    }
    p.begin("blend").integer(m.blend_mode()).end();
    p.begin("alpha").number(m.alpha()).end();
    if (o.discrete) p.begin("discrete").end();
    // One loop line serves the whole object, as finish gives its mode to the tracks and
    // controllers alike; it is taken from the transformation track.
    print_loop(p, o.transformation.loop_mode());
    for (const Vertex& v : o.mesh.vertices) p.vertex("vertex", v);
    // Prints whole triples only: of 7 indices, those at 0 to 5 make two triangles and the last is
    // left out. Adding to i, rather than subtracting from size(), also keeps an empty list from
    // wrapping around.
    for (size_t i = 0; i + 2 < o.mesh.indices.size(); i += 3) {
      p.begin("triangle").integer(o.mesh.indices[i]).integer(o.mesh.indices[i + 1]).integer(o.mesh.indices[i + 2]).end();
    }
    p.track(o.transformation, "");
    p.track(o.discrete_transformation, "step_");
    // dynamic_cast gives null for an entry of another class, so the chain picks the statement by
    // the controller's real type. A controller that matches no branch adds no line.
    for (const auto& entry : m.controllers()) {
      if (const auto* alpha = dynamic_cast<const AlphaController*>(entry.get()); alpha && alpha->interpolator()) {
        for (const auto& k : alpha->interpolator()->keys()) p.begin("alpha_key").number(k.time).number(k.value).end();
      } else if (const auto* texture = dynamic_cast<const TextureAnimationController*>(entry.get())) {
        if (const auto* s = dynamic_cast<const TextureSequence*>(texture->animation().get())) {
          p.begin("sequence").integer(s->count()).number(s->frame_duration()).number(s->start_time()).end();
        } else if (const auto* w = dynamic_cast<const TextureSwitcher*>(texture->animation().get())) {
          // The switcher line must come before its keys and names, because the Builder refuses
          // switch_key and switch_name without it.
          p.begin("switcher").integer(w->count()).number(w->end_time()).end();
          for (const auto& k : w->keys().keys()) p.begin("switch_key").number(k.time).integer(k.value).end();
          for (const std::string& name : w->names()) p.begin("switch_name").word(name).end();
        }
      } else if (const auto* c = dynamic_cast<const TextureTransformationController*>(entry.get())) {
        p.channels(*c, "channel");
      } else if (const auto* d = dynamic_cast<const DiscreteTextureTransformationController*>(entry.get())) {
        p.channels(*d, "step_channel");
      }
    }
    for (const auto& target : o.morph.targets) {
      // Printed even for a target without vertices, so that the targets after it keep their places
      // in the list when read back.
      p.begin("morph_target").end();
      for (const Vertex& v : target) p.vertex("target_vertex", v);
    }
    for (size_t i = 0; i + 2 < o.morph.indices.size(); i += 3) {
      p.begin("morph_triangle")
          .integer(o.morph.indices[i])
          .integer(o.morph.indices[i + 1])
          .integer(o.morph.indices[i + 2])
          .end();
    }
    for (const auto& k : o.morph.keys.keys()) p.begin("morph_key").number(k.time).integer(k.value).end();
    for (const auto& entry : o.morph.controllers()) {
      if (const auto* c = dynamic_cast<const MorphTimeController*>(entry.get()); c && c->interpolator()) {
        for (const auto& k : c->interpolator()->keys()) p.begin("morph_time_key").number(k.time).number(k.value).end();
      }
    }
  }
  // Each locator line closes what was open before it, so the track lines that follow go to the
  // locator and not to the last object.
  for (const auto& [name, track] : animation.named_controllers()) {
    p.begin("locator").word(name).end();
    print_loop(p, track.loop_mode());
    p.track(track, "");
  }
  // text() returns a reference to the Printer's string, so the move is needed to hand it over
  // without a copy; p is not used afterwards.
  return std::move(p.text());
}

}  // namespace varok::gleam::a3d
