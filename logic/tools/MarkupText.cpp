/*
 * Converts a level's markup between readable text and a LevelMarking. Parsing takes one line at a
 * time, splits it into a map of fields and reads those through typed helpers, while a few
 * variables remember which place, state or position the next line belongs to. Formatting walks the
 * same tree parent first, because the parser attaches each child record to the parent read last.
 * Text that cannot be read goes through fail, which throws with the line number and leaves the
 * marking partly filled.
 */
#include "logic/tools/MarkupText.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

namespace varok::game::logic::tools {

namespace {

using Fields = std::map<std::string, std::string>;

// Does not return, so callers go straight on as if their check had held; pair, for one, uses the
// semicolon's position right after it.
[[noreturn]] void fail(int line, const std::string& what) {
  throw std::runtime_error("markup text, line " + std::to_string(line) + ": " + what);
}

// Reads what is left of the line once the record name has been taken from the stream. Splitting at
// blanks is why a value can hold none: the second half of such a value arrives as a word of its
// own and fails unless it has an "=" too.
Fields fields_of(std::istringstream& words, int line) {
  Fields fields;
  std::string word;
  while (words >> word) {
    const size_t eq = word.find('=');
    // The first "=" splits the word, so a value may contain further ones. "=5" is refused because
    // its key would be empty.
    if (eq == std::string::npos || eq == 0) fail(line, "expected key=value, got \"" + word + "\"");
    // A key given twice on a line keeps its last value.
    fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return fields;
}

// A missing key and an empty value look the same to the callers, so "parent=" and no parent field
// at all mean the same.
std::string text(const Fields& f, const char* key) {
  auto it = f.find(key);
  return it == f.end() ? std::string() : it->second;
}

// The markup holds 32-bit integers: a larger value is refused rather than cut down.
int32_t integer_text(const std::string& t, const std::string& what, int line) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
  // otherwise be taken for this number's.
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  // The empty test is needed: for "" the end pointer stands on the terminator, and the check of
  // the rest alone would accept it as 0.
  if (t.empty() || *end != 0) fail(line, "not an integer: " + what);
  // ERANGE catches what does not fit long long; the limits catch the rest, such as 3000000000,
  // which strtoll reads without complaint.
  if (errno == ERANGE || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    fail(line, "out of range: " + what);
  }
  return static_cast<int32_t>(v);
}

int32_t integer(const Fields& f, const char* key, int32_t fallback, int line) {
  const std::string t = text(f, key);
  if (t.empty()) return fallback;
  return integer_text(t, std::string(key) + "=" + t, line);
}

// Refuses trailing text such as "1.5x", and through isfinite also "inf", "nan" and values too
// large for a float, such as 1e50.
float number(const std::string& t, int line) {
  char* end = nullptr;
  const float v = std::strtof(t.c_str(), &end);
  if (t.empty() || *end != 0 || !std::isfinite(v)) fail(line, "not a number: " + t);
  return v;
}

float number(const Fields& f, const char* key, float fallback, int line) {
  const std::string t = text(f, key);
  return t.empty() ? fallback : number(t, line);
}

// Splits at the first semicolon and leaves the rest to number, so "1;2;3" fails on "2;3" and "5;"
// fails on its empty second half.
Vector2F pair(const Fields& f, const char* key, int line) {
  const std::string t = text(f, key);
  if (t.empty()) return {};
  const size_t semicolon = t.find(';');
  if (semicolon == std::string::npos) fail(line, std::string("expected x;y: ") + key + "=" + t);
  return {number(t.substr(0, semicolon), line), number(t.substr(semicolon + 1), line)};
}

// A line without "placed" counts as placed. The quads are not read here: they come on the lines
// below, through last_position in parse_markup_text.
Position position_of(const Fields& f, int line) {
  Position p(integer(f, "window", 0, line), integer(f, "plane", 0, line),
             {number(f, "x", 0, line), number(f, "y", 0, line)}, integer(f, "level", 0, line),
             integer(f, "placed", 1, line) != 0);
  p.set_light_file_name(text(f, "light_file"));
  return p;
}

// Comma-separated numbers, exactly as many as the target holds.
void numbers(const std::string& t, const std::string& key, float* target, size_t n, int line) {
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t comma = t.find(',', start);
    // A comma must be missing exactly at the last number. With n = 8, a list of seven fails at i =
    // 6, where no comma follows, and a list of nine fails at i = 7, where one does.
    if ((comma == std::string::npos) != (i + 1 == n)) fail(line, "expected " + std::to_string(n) + " numbers: " + key);
    target[i] = number(t.substr(start, comma == std::string::npos ? std::string::npos : comma - start), line);
    // After the last number comma is npos and this wraps to 0, which does no harm because the loop
    // ends there.
    start = comma + 1;
  }
}

// Angle, scale, corners, size, pivot, values and block keep what q already holds when their field
// is absent. The mirror marks, sized and flag are set to 0 instead.
void quad_of(const Fields& f, ObjDrawingParams& q, int line) {
  q.angle = number(f, "angle", q.angle, line);
  q.scale = number(f, "scale", q.scale, line);
  std::string corners = text(f, "corners");
  if (!corners.empty()) {
    float xy[8];
    // With one separator left, the four points can be read as a plain list of eight:
    // "-64;-64,64;-64" becomes "-64,-64,64,-64", and xy[2 * i], xy[2 * i + 1] make corner i.
    std::replace(corners.begin(), corners.end(), ';', ',');
    numbers(corners, "corners", xy, 8, line);
    for (int i = 0; i < 4; ++i) q.corners[i] = {xy[2 * i], xy[2 * i + 1]};
  }
  if (!text(f, "size").empty()) q.size = pair(f, "size", line);
  if (!text(f, "pivot").empty()) q.pivot = pair(f, "pivot", line);
  q.mirror_x = integer(f, "mirror_x", 0, line) != 0;
  q.mirror_y = integer(f, "mirror_y", 0, line) != 0;
  q.sized = integer(f, "sized", 0, line) != 0;
  if (!text(f, "values").empty()) numbers(text(f, "values"), "values", q.values, 8, line);
  q.flag = static_cast<uint8_t>(integer(f, "flag", 0, line));
  const std::string block = text(f, "block");
  if (!block.empty()) {
    // Two digits for each byte of the block. Checking length and alphabet first means stoi below
    // gets exactly two hex digits and has no reason to throw.
    if (block.size() != 2 * sizeof q.block || block.find_first_not_of("0123456789abcdef") != std::string::npos) {
      fail(line, "expected 24 lower-case hex digits: block=" + block);
    }
    for (size_t i = 0; i < sizeof q.block; ++i) {
      q.block[i] = static_cast<uint8_t>(std::stoi(block.substr(2 * i, 2), nullptr, 16));
    }
  }
}

// Shortest text that reads back to the same float.
std::string float_text(float v) {
  char buffer[32];
  // Six digits do for 0.5 or 0.1, while a third needs eight (0.33333334). Nine significant digits
  // tell any two floats apart, so the loop needs to go no further.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buffer, nullptr) == v) break;
  }
  return buffer;
}

void format_quad(std::ostringstream& out, const char* of, const ObjDrawingParams& q) {
  out << "quad of=" << of << " angle=" << float_text(q.angle) << " scale=" << float_text(q.scale) << " corners=";
  for (int i = 0; i < 4; ++i) {
    out << (i ? "," : "") << float_text(q.corners[i].x) << ";" << float_text(q.corners[i].y);
  }
  out << " size=" << float_text(q.size.x) << ";" << float_text(q.size.y) << " pivot=" << float_text(q.pivot.x)
      << ";" << float_text(q.pivot.y) << " mirror_x=" << (q.mirror_x ? 1 : 0) << " mirror_y=" << (q.mirror_y ? 1 : 0)
      << " sized=" << (q.sized ? 1 : 0);
  // The carried values belong to the drawers; shown only when one of them is set.
  const ObjDrawingParams plain;
  // Leaving out values equal to a fresh object's loses nothing, since quad_of leaves them
  // untouched when the field is absent. The block below follows the same rule.
  if (!std::equal(std::begin(q.values), std::end(q.values), std::begin(plain.values))) {
    out << " values=";
    for (size_t i = 0; i < 8; ++i) out << (i ? "," : "") << float_text(q.values[i]);
  }
  // Without int() the stream would print the byte as a character.
  if (q.flag != 0) out << " flag=" << int(q.flag);
  if (!std::equal(std::begin(q.block), std::end(q.block), std::begin(plain.block))) {
    char hex[3];
    out << " block=";
    for (uint8_t byte : q.block) {
      // Lower-case and padded to two digits, the only form quad_of accepts.
      std::snprintf(hex, sizeof hex, "%02x", byte);
      out << hex;
    }
  }
  out << "\n";
}

// The pos line must come before its quads, as the parser hands them to the position read last.
void format_position(std::ostringstream& out, const Position& p) {
  out << "pos window=" << p.window_index << " plane=" << p.plane_index << " x=" << float_text(p.pos.x)
      << " y=" << float_text(p.pos.y) << " level=" << p.level << " placed=" << (p.placed ? 1 : 0);
  if (!p.light_file_name().empty()) out << " light_file=" << p.light_file_name();
  out << "\n";
  format_quad(out, "image", p.image);
  format_quad(out, "shadow", p.shadow);
  format_quad(out, "light", p.light);
}

// A list of keys: "time:value" (positions "time:x:y") separated by commas.
template <class Key, class Format>
void format_keys(std::ostringstream& out, const char* name, const std::vector<Key>& keys, Format format) {
  // An empty list still writes its name, as in "angles=", which keys_of reads back as no keys.
  out << " " << name << "=";
  for (size_t i = 0; i < keys.size(); ++i) out << (i ? "," : "") << float_text(keys[i].time) << ":" << format(keys[i]);
}

void format_movement(std::ostringstream& out, const g::CurveKeys& movement) {
  if (movement.empty()) return;
  out << "movement";
  format_keys(out, "positions", movement.positions,
              [](const g::PositionKey& k) { return float_text(k.position.x) + ":" + float_text(k.position.y); });
  const auto value = [](const g::ValueKey& k) { return float_text(k.value); };
  format_keys(out, "angles", movement.angles, value);
  format_keys(out, "alphas", movement.alphas, value);
  out << "\n";
}

// The numbers of each comma-separated key, `width` of them per key.
std::vector<std::vector<float>> keys_of(const Fields& f, const char* key, size_t width, int line) {
  std::vector<std::vector<float>> keys;
  const std::string all = text(f, key);
  for (size_t start = 0; start < all.size();) {
    // Turning npos into the text's length lets the last key take the same path as the others;
    // start then lands past the end and stops the loop.
    const size_t comma = std::min(all.find(',', start), all.size());
    std::vector<float>& numbers = keys.emplace_back();
    const std::string one = all.substr(start, comma - start);
    // The "<=" lets an empty last number be seen and refused, as in "0:". For "0:40:500", eight
    // characters long, from goes 0, 2, 5 and then 9, which ends the loop after three numbers.
    for (size_t from = 0; from <= one.size();) {
      const size_t colon = std::min(one.find(':', from), one.size());
      numbers.push_back(number(one.substr(from, colon - from), line));
      from = colon + 1;
    }
    if (numbers.size() != width) fail(line, std::string("a key of ") + key + " takes " + std::to_string(width) + " numbers");
    start = comma + 1;
  }
  return keys;
}

// Writes each object before its states, and each state before its position and curves, which is
// the nesting parse_markup_text rebuilds from the order of the lines.
void format_infos(std::ostringstream& out, const char* kind, const DynObjInfos& infos) {
  for (const DynObjInfo& info : infos) {
    out << kind << " id=" << info.id << " name=" << info.name.str() << " locked=" << (info.locked ? 1 : 0)
        << " key=" << info.key_name << " mini_game_type=" << info.mini_game_type
        << " mini_game_id=" << info.mini_game_id << "\n";
    for (const DynObjState& state : info.states) {
      out << "state place=" << state.place_id << " presentation=" << state.presentation.str()
          << " separate=" << (state.separate_window ? 1 : 0) << "\n";
      format_position(out, state.drawing_params);
      format_movement(out, state.movement);
    }
  }
}

}  // namespace

void parse_markup_text(const std::string& source, LevelMarking& marking) {
  marking.places().clear();
  marking.dyn_objs().clear();
  marking.dyn_objs_document().clear();
  marking.set_place_id_counter(0);
  std::istringstream lines(source);
  std::string raw;
  int line = 0;
  // Decides where a "pos" line goes. A dynamic object's own line sets it back to none, so a
  // position directly below it is refused until a state has come.
  enum { none, in_place, in_state } owner = none;
  bool state_has_position = false;
  DynObjInfos* list = nullptr;
  // The position the quad lines below it belong to.
  Position* last_position = nullptr;
  while (std::getline(lines, raw)) {
    ++line;
    const size_t hash = raw.find('#');
    // The cut is made before any splitting, so a value cannot contain "#".
    if (hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    std::string record;
    // Blank and comment lines are skipped after being counted, which keeps the line numbers in
    // errors true to the source.
    if (!(words >> record)) continue;
    // Handled before fields_of, which would refuse the bare number for lack of an "=".
    if (record == "next_id") {
      std::string n;
      if (!(words >> n)) fail(line, "next_id needs a number");
      marking.set_place_id_counter(integer_text(n, "next_id " + n, line));
      continue;
    }
    const Fields f = fields_of(words, line);
    // Quads must follow their position directly. Dropping the pointer here also keeps it from
    // outliving the element it points to, which may move when a later record makes its container
    // grow.
    if (record != "quad") last_position = nullptr;
    if (record == "place") {
      Place place;
      place.set_id(integer(f, "id", -1, line));
      ObjCreationData& data = place.obj_creation_data();
      data.obj_data_name = StrDup(text(f, "obj"));
      data.shadow_id = StrDup(text(f, "shadow"));
      data.shadow_shift = pair(f, "shift", line);
      data.parent_id = text(f, "parent");
      data.light_on = integer(f, "light", 0, line) != 0;
      data.prize_index = integer(f, "prize", -1, line);
      place.set_task_list_contour(integer(f, "contour", 1, line) != 0);
      place.set_obj_everpresent(integer(f, "always", 0, line) != 0);
      const std::string keys = text(f, "keys");
      for (size_t start = 0; start < keys.size();) {
        const size_t comma = keys.find(',', start);
        const std::string key = keys.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Empty pieces are passed over, so "red,,round" adds two keys.
        if (!key.empty()) place.keys().add(key);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      // Added before its positions are read; the "pos" lines below reach it as the last place.
      marking.places().push_back(std::move(place));
      owner = in_place;
    } else if (record == "current" || record == "document") {
      list = record == "current" ? &marking.dyn_objs() : &marking.dyn_objs_document();
      DynObjInfo info;
      info.id = text(f, "id");
      if (info.id.empty()) fail(line, "a dynamic object needs an id");
      info.name = StrDup(text(f, "name"));
      info.locked = integer(f, "locked", 0, line) != 0;
      info.key_name = text(f, "key");
      info.mini_game_type = text(f, "mini_game_type");
      info.mini_game_id = text(f, "mini_game_id");
      list->push_back(std::move(info));
      owner = none;
    } else if (record == "state") {
      if (!list || list->empty()) fail(line, "a state outside a dynamic object");
      DynObjState state;
      state.place_id = integer(f, "place", -1, line);
      state.presentation = StrDup(text(f, "presentation"));
      state.separate_window = integer(f, "separate", 0, line) != 0;
      list->back().states.push_back(std::move(state));
      owner = in_state;
      // The limit of one position counts anew for each state.
      state_has_position = false;
    } else if (record == "movement") {
      if (owner != in_state) fail(line, "movement outside a state");
      // Keys are appended, so a second movement line under the same state adds to the first. The
      // position key "0.5:20:480" becomes time 0.5 at point 20, 480.
      g::CurveKeys& movement = list->back().states.back().movement;
      for (const auto& k : keys_of(f, "positions", 3, line)) movement.positions.push_back({k[0], {k[1], k[2]}});
      for (const auto& k : keys_of(f, "angles", 2, line)) movement.angles.push_back({k[0], k[1]});
      for (const auto& k : keys_of(f, "alphas", 2, line)) movement.alphas.push_back({k[0], k[1]});
    } else if (record == "pos") {
      if (owner == in_place) {
        last_position = &marking.places().back().obj_creation_data().positions.emplace_back(position_of(f, line));
      } else if (owner == in_state) {
        // A state has a single drawing_params, which a second line would overwrite unnoticed.
        if (state_has_position) fail(line, "a state has one position");
        last_position = &(list->back().states.back().drawing_params = position_of(f, line));
        state_has_position = true;
      } else {
        fail(line, "a position outside a place or state");
      }
    } else if (record == "quad") {
      if (!last_position) fail(line, "a quad outside a position");
      const std::string of = text(f, "of");
      ObjDrawingParams* q = of == "image"    ? &last_position->image
                            : of == "shadow" ? &last_position->shadow
                            : of == "light"  ? &last_position->light
                                             : nullptr;
      if (!q) fail(line, "a quad of image, shadow or light: of=" + of);
      quad_of(f, *q, line);
    } else {
      fail(line, "unknown record \"" + record + "\"");
    }
  }
}

// saved_lists chooses only which pair of object lists is written; the counter and the places are
// the same either way.
std::string format_markup_text(const LevelMarking& marking, bool saved_lists) {
  std::ostringstream out;
  out << "next_id " << marking.place_id_counter() << "\n";
  for (const Place& place : marking.places()) {
    const ObjCreationData& d = place.obj_creation_data();
    out << "place id=" << place.id() << " obj=" << d.obj_data_name.str() << " shadow=" << d.shadow_id.str()
        << " shift=" << float_text(d.shadow_shift.x) << ";" << float_text(d.shadow_shift.y)
        << " parent=" << d.parent_id << " light=" << (d.light_on ? 1 : 0) << " prize=" << d.prize_index
        << " contour=" << (place.task_list_contour() ? 1 : 0) << " always=" << (place.obj_everpresent() ? 1 : 0)
        << " keys=";
    bool first = true;
    for (const std::string& key : place.keys().keys()) {
      out << (first ? "" : ",") << key;
      first = false;
    }
    out << "\n";
    for (const Position& p : d.positions) format_position(out, p);
  }
  format_infos(out, "current", saved_lists ? marking.saved_dyn_objs() : marking.dyn_objs());
  format_infos(out, "document", saved_lists ? marking.saved_dyn_objs_document() : marking.dyn_objs_document());
  return out.str();
}

}  // namespace varok::game::logic::tools
