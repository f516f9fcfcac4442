/*
 * Stores animations in a binary form and loads them back. Each type has a write_body and a
 * read_body that must handle the same fields in the same order, and they nest from the animation
 * through its objects down to single vertices. Failure travels in the stream's state: readers test
 * in.ok() between steps and stop, which may leave a target partly filled. Counts are held against
 * the bytes left before room is made, and indices are checked once the lists they point into are
 * read. load_animation ties this together and adds the textures.
 */
#include "src/varok/gleam/a3d/AnimationIo.h"

#include <algorithm>

#include "src/varok/Bounded.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/PakIFStream.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/TextureAnimation.h"
#include "src/varok/gleam/utils.h"

namespace varok::gleam::a3d {

namespace {

// The least a stored element takes, to bound the counts read.
constexpr size_t vertex_bytes = 28;
// A stored index is a bare u32 without a version of its own.
constexpr size_t index_bytes = 4;
// Version, three empty lists and the morph's version.
constexpr size_t object_bytes = 20;
// A name's length and a transformation controller's marker.
constexpr size_t named_controller_bytes = 8;

// Marks the stream as failed with a text saying why. Callers return or test in.ok() next, so that
// nothing more is read.
void fail(io::IStream& in, const char* text) {
  TextualErrorInfo info(text);
  in.set_state(io::Stream::failbit, &info);
}

// Writes the count, then the elements: indices as bare numbers, other types through their
// write_body. read_list expects this layout.
template <class T>
void write_list(io::OStream& out, const std::vector<T>& list) {
  out.write_u32(static_cast<uint32_t>(list.size()));
  for (const T& element : list) {
    if (!out.ok()) return;
    if constexpr (std::is_same_v<T, uint32_t>) {
      out.write_u32(element);
    } else {
      write_body(out, element);
    }
  }
}

// These overloads let read_list serve both kinds of element, mirroring the type test in
// write_list.
void read_element(io::IStream& in, uint32_t& index) { index = in.read_u32(); }
void read_element(io::IStream& in, Vertex& vertex) { read_body(in, vertex); }

// The announced count was checked against the bytes left; where the buffer cannot tell them,
// room grows in bounded steps instead.
template <class T>
void reserve(io::IStream& in, std::vector<T>& list, uint32_t n) {
  list.reserve(in.bytes_left() < 0 ? std::min(n, io::blind_reserve_limit) : n);
}

// element_bytes is the least one element takes in the stream, which bounds the count. After a
// failure midway the last element is still a default one, so the list counts only if in.ok()
// holds.
template <class T>
void read_list(io::IStream& in, std::vector<T>& list, size_t element_bytes) {
  list.clear();
  uint32_t n = 0;
  if (!in.read_count(n, element_bytes) || n == 0) return;
  reserve(in, list, n);
  for (uint32_t i = 0; i < n && in.ok(); ++i) read_element(in, list.emplace_back());
}

// A body read into an object that held something keeps nothing of it.
void clear_controllers(g::ControlledObj& owner) {
  while (!owner.controllers().empty()) owner.remove_controller(owner.controllers().front().get());
}

// An empty index list passes for any size; with a size of 0 any index fails.
bool io_indices_within(const std::vector<uint32_t>& indices, size_t size) {
  for (uint32_t i : indices) {
    if (i >= size) return false;
  }
  return true;
}

}  // namespace

// A version, five floats and a colour, four bytes each, make the 28 of vertex_bytes. A change here
// has to change that constant too.
void write_body(io::OStream& out, const Vertex& vertex) {
  out.write_i32(0);
  out.write_f32(vertex.x).write_f32(vertex.y).write_f32(vertex.z);
  out.write_f32(vertex.u).write_f32(vertex.v);
  out.write_u32(vertex.color);
}

void read_body(io::IStream& in, Vertex& vertex) {
  // The version is read just to step past it.
  in.read_i32();
  // Places (and texture coordinates, which may repeat a picture) keep to the place range: a vertex
  // far out (or NaN) turns every triangle it is in into garbage. Any u32 is a colour, a byte each.
  float f[5];
  for (float& value : f) value = in.read_f32_in(bounds::place_f, "a3d vertex");
  const uint32_t color = in.read_u32();
  // The vertex is assigned in one go, so a failed read leaves it as it was.
  if (!in.ok()) return;
  vertex = Vertex{f[0], f[1], f[2], f[3], f[4], color};
}

void write_body(io::OStream& out, const Mesh& mesh) {
  out.write_i32(0);
  write_list(out, mesh.indices);
  write_list(out, mesh.vertices);
}

void read_body(io::IStream& in, Mesh& mesh) {
  in.read_i32();
  read_list(in, mesh.indices, index_bytes);
  read_list(in, mesh.vertices, vertex_bytes);
  // Has to wait for both lists, because the indices are stored ahead of the vertices they point
  // to.
  if (in.ok() && !io_indices_within(mesh.indices, mesh.vertices.size())) {
    fail(in, "a3d mesh: an index beyond the vertices");
  }
}

void write_body(io::OStream& out, const MeshMorph& morph) {
  out.write_i32(1);
  out.write_u32(static_cast<uint32_t>(morph.targets.size()));
  for (const auto& target : morph.targets) write_list(out, target);
  morph.keys.write(out);
  write_list(out, morph.indices);
  morph.write_controllers(out);
}

// Empties the morph before looking at the version, so a version of 0 or less stands for an object
// without one. The checks at the end need targets, indices and keys together.
void read_body(io::IStream& in, MeshMorph& morph) {
  morph.targets.clear();
  morph.keys.clear();
  morph.indices.clear();
  clear_controllers(morph);
  const int32_t version = in.read_i32();
  if (!in.ok() || version <= 0) return;
  uint32_t n = 0;
  // Each target starts with its own count, so it takes at least 4 bytes.
  if (in.read_count(n, 4) && n > 0) {
    reserve(in, morph.targets, n);
    for (uint32_t i = 0; i < n && in.ok(); ++i) read_list(in, morph.targets.emplace_back(), vertex_bytes);
  }
  if (!in.ok()) return;
  morph.keys.read(in);
  if (!in.ok()) return;
  read_list(in, morph.indices, index_bytes);
  if (!in.ok()) return;
  morph.read_controllers(in);
  if (!in.ok()) return;
  // Once all lengths agree, one check of the indices covers each target. Without targets the
  // length is 0, and any index or key is then refused.
  const size_t length = morph.targets.empty() ? 0 : morph.targets.front().size();
  for (const auto& target : morph.targets) {
    if (target.size() != length) return fail(in, "a3d morph: targets of different lengths");
  }
  if (!io_indices_within(morph.indices, length)) return fail(in, "a3d morph: an index beyond the targets");
  for (const auto& key : morph.keys.keys()) {
    if (key.value < 0 || static_cast<size_t>(key.value) >= morph.targets.size()) {
      return fail(in, "a3d morph: a key of a target that does not exist");
    }
  }
}

// Writes the alpha held at the moment, which a controller may have changed. The texture index,
// texture matrix and folder are not stored.
void write_body(io::OStream& out, const Material& material) {
  out.write_i32(3);
  out.write_string(material.texture_name());
  out.write_f32(material.alpha());
  out.write_i32(material.blend_mode());
  io::write_value(out, material.texture_names());
  material.write_controllers(out);
}

// Older versions end sooner: the blend mode came with version 1 and the list of texture names with
// version 2. What a version lacks is set to 0 or left empty.
void read_body(io::IStream& in, Material& material) {
  const int32_t version = in.read_i32();
  std::string name;
  in.read_string(name);
  // A share of opacity: past opaque or below none (or NaN) is damage.
  const float alpha = in.read_f32_in(bounds::unit, "a3d material alpha");
  if (!in.ok()) return;
  material.set_texture_name(std::move(name));
  material.set_alpha(alpha);
  int32_t blend = 0;
  if (version >= 1) {
    blend = in.read_i32();
    if (!in.ok()) return;
    // A blend mode of 5 becomes 0 in a version 2 body but stays 5 in a version 3 one.
    if (version < 3 && (blend < 0 || blend > 2)) blend = 0;
  }
  material.set_blend_mode(blend);
  material.clear_texture_names();
  if (version >= 2) {
    std::vector<std::string> names;
    io::read_value(in, names);
    if (!in.ok()) return;
    for (std::string& texture : names) material.add_texture_name(std::move(texture));
  }
  clear_controllers(material);
  material.read_controllers(in);
}

void write_body(io::OStream& out, const Object& object) {
  out.write_i32(1);
  write_body(out, object.mesh);
  write_body(out, object.morph);
  write_body(out, object.material);
  object.transformation.write(out);
  object.discrete_transformation.write(out);
  out.write_bool(object.discrete);
}

void read_body(io::IStream& in, Object& object) {
  // Set first, so that a version 0 body, which ends after the transformation, or a failed read
  // leaves the discrete transformation switched off.
  object.discrete = false;
  const int32_t version = in.read_i32();
  if (!in.ok()) return;
  read_body(in, object.mesh);
  if (in.ok()) read_body(in, object.morph);
  if (in.ok()) read_body(in, object.material);
  if (in.ok()) object.transformation.read(in);
  if (!in.ok() || version <= 0) return;
  object.discrete_transformation.read(in);
  if (!in.ok()) return;
  const bool discrete = in.read_bool();
  if (in.ok()) object.discrete = discrete;
}

void write_body(io::OStream& out, const Animation& animation) {
  out.write_i32(1);
  out.write_u32(static_cast<uint32_t>(animation.objects().size()));
  for (const Object& object : animation.objects()) {
    if (!out.ok()) return;
    write_body(out, object);
  }
  out.write_u32(static_cast<uint32_t>(animation.named_controllers().size()));
  for (const auto& [name, controller] : animation.named_controllers()) {
    if (!out.ok()) return;
    out.write_string(name);
    controller.write(out);
  }
}

void read_body(io::IStream& in, Animation& animation) {
  keep_texture_factories();
  const int32_t version = in.read_i32();
  animation.objects().clear();
  uint32_t n = 0;
  if (in.read_count(n, object_bytes) && n > 0) {
    // Read in place inside the deque, so an object's address stays the same while more are added.
    for (uint32_t i = 0; i < n && in.ok(); ++i) read_body(in, animation.objects().emplace_back());
  }
  if (in.ok() && version >= 1) {
    animation.named_controllers().clear();
    const uint32_t count = in.read_u32();
    const int64_t left = in.bytes_left();
    // Multiplied in 64 bits: a count of 536870912 times 8 would wrap to 0 in 32 bits and pass. A
    // negative number of bytes left means it is unknown, and then only the stream's end stops the
    // loop.
    if (in.ok() && left >= 0 && static_cast<uint64_t>(count) * named_controller_bytes > static_cast<uint64_t>(left)) {
      fail(in, "a3d animation: more named controllers than the bytes left hold");
    }
    g::TransformationController scratch;
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
      std::string name;
      if (!in.read_string(name)) break;
      scratch.read(in);
      if (!in.ok()) break;
      // For a name stored twice the last track wins; emplace alone would keep the first.
      animation.named_controllers().erase(name);
      animation.named_controllers().emplace(name, scratch);
    }
  }
  // Chunks already built belong to the objects cleared above. Resetting their time makes the next
  // drawing at a time of 0 or later build them anew, and drops the bounds with them.
  animation.set_chunk_time(-1);
}

// Cuts after the last separator of either kind and ends in a slash: "gfx/fire/a.a3d" gives
// "gfx/fire/", while a bare "a.a3d" gives an empty folder.
std::string texture_folder(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator) + "/";
}

// Returns null for a file that is missing, will not open or is damaged; only damage is logged
// here.
std::shared_ptr<Animation> load_animation(const std::string& path, int mode) {
  if (!file_exists(path)) return {};
  auto animation = std::make_shared<Animation>();
  try {
    PakIFStream in(path);
    if (!in.is_open()) return {};
    read_body(in, *animation);
    // Turns a failed state that threw nothing into an exception, so both kinds of damage end in
    // the one handler below.
    if (!in.ok()) throw io::Failure("the body does not end as it should");
  } catch (const Exception& e) {
    LogLine line = log_io_error().begin_line();
    line << "a3d animation " << path << " is damaged: " << e.what();
    line.end();
    return {};
  }
  // Textures are looked for in the animation's own folder, and only once the whole body has been
  // read.
  animation->load_textures(skin_access(), texture_folder(path), mode);
  return animation;
}

}  // namespace varok::gleam::a3d
