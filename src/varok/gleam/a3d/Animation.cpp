/*
 * Evaluates a scene of textured meshes at a given time and draws it as 2D triangles. Drawing and
 * measuring go through get_render_chunks, which lets set_time run the controllers, turns each
 * object into a chunk of triangle vertices and sorts the chunks by depth; render then places,
 * culls and tints those vertices. Chunks and bounds are cached for the last time asked, so
 * repeated calls at one time skip that work. Materials are read at draw time through the chunk's
 * pointer, and their textures are acquired from a shared cache and released to it. Locators bypass
 * the chunks and evaluate a named track directly.
 */
#include "src/varok/gleam/a3d/Animation.h"

#include <algorithm>
#include <limits>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/a3d/TextureCache.h"

namespace varok::gleam::a3d {

MeshMorph::~MeshMorph() = default;

// The two flags missing from the list start as false. Were m_holds_cache_users copied, both
// destructors would release the same cache users. A copy may also report a bad texture index once
// more.
Material::Material(const Material& other)
    : g::ControlledObj(other),
      m_texture_index(other.m_texture_index),
      m_alpha(other.m_alpha),
      m_blend_mode(other.m_blend_mode),
      m_texture_name(other.m_texture_name),
      m_texture_names(other.m_texture_names),
      m_textures(other.m_textures),
      m_texture(other.m_texture),
      m_folder(other.m_folder),
      m_texture_matrix(other.m_texture_matrix) {}

Material::~Material() { release_textures(); }

// Releases by the names and folder held now, so these must still be the ones the textures were
// acquired with. Clearing the flag first makes a second call do nothing.
void Material::release_textures() {
  if (!m_holds_cache_users) return;
  m_holds_cache_users = false;
  if (m_texture_names.empty()) {
    texture_cache().release(m_texture_name, m_folder);
  } else {
    for (const std::string& name : m_texture_names) texture_cache().release(name, m_folder);
  }
}

// The index is kept even when it cannot be used yet. A material with a single texture leaves
// m_textures empty, so for it the index changes nothing on screen.
void Material::set_texture_index(int index) {
  m_texture_index = index;
  if (m_textures.empty()) return;
  if (index < 0 || static_cast<size_t>(index) >= m_textures.size()) {
    // A texture animation of more frames than the material names textures.
    if (!m_reported_index) {
      m_reported_index = true;
      LogLine line = log_unnamed_warning().begin_named_line("animationA3d", 0);
      line << "texture " << index << " of " << static_cast<unsigned>(m_textures.size()) << " in material "
           << m_texture_name << " does not exist";
      line.end();
    }
    return;
  }
  m_texture = m_textures[static_cast<size_t>(index)];
}

void Material::load_textures(SkinAccess& skin, const std::string& folder, int mode) {
  // Must come before m_folder changes: the old users are released under the old folder.
  release_textures();
  m_folder = folder;
  if (m_texture_names.empty()) {
    m_texture = texture_cache().acquire(m_texture_name, folder, skin, mode);
  } else {
    m_textures.resize(m_texture_names.size());
    for (size_t i = 0; i < m_texture_names.size(); ++i) {
      m_textures[i] = texture_cache().acquire(m_texture_names[i], folder, skin, mode);
    }
    // Shows the first texture whatever m_texture_index says; the next set_texture_index picks
    // another.
    m_texture = m_textures[0];
  }
  m_holds_cache_users = true;
}

void Material::replace_texture(const std::string& name, const Image& image) {
  if (m_texture_names.empty()) {
    if (name == m_texture_name) m_texture = image;
    return;
  }
  // Each entry with the name is replaced, so a name listed twice changes in both places. The
  // second bound covers names whose textures are not loaded yet.
  for (size_t i = 0; i < m_texture_names.size() && i < m_textures.size(); ++i) {
    if (m_texture_names[i] == name) m_textures[i] = image;
  }
}

void Animation::set_time(float time) {
  // An exact comparison: the smallest change of time runs the controllers again, and a NaN, equal
  // to nothing, does so on each call.
  if (time == m_current_time) return;
  ProfileBlock profile("a3d::Animation::set_time");
  for (Object& object : m_objects) {
    // The transformations keep their outcome for result(), which get_render_chunks reads, while
    // the material's and morph's controllers act on the object that owns them.
    object.transformation.apply(time);
    if (object.discrete) object.discrete_transformation.apply(time);
    object.material.apply_controllers(time);
    object.morph.apply_controllers(time);
  }
  m_current_time = time;
}

namespace {

// Every controller of the scene that takes part in its timing, in scene order.
template <class Visit>
void visit_controllers(const Animation& animation, Visit visit) {
  for (const Object& object : animation.objects()) {
    visit(&object.transformation);
    // A discrete transformation that is switched off has no say in the duration or the looping,
    // just as set_time does not apply it.
    if (object.discrete) visit(&object.discrete_transformation);
    for (const auto& entry : object.material.controllers()) visit(entry.get());
    for (const auto& entry : object.morph.controllers()) visit(entry.get());
  }
  for (const auto& [name, controller] : animation.named_controllers()) visit(&controller);
}

}  // namespace

// Ranges 0 to 2 and 1 to 5 give 5. A controller whose range starts and ends at 7 is skipped, so a
// constant one cannot stretch the animation.
float Animation::duration() const {
  const float none_low = std::numeric_limits<float>::max();
  const float none_high = std::numeric_limits<float>::min();
  float low = none_low;
  float high = none_high;
  visit_controllers(*this, [&](const g::Controller* c) {
    if (!c || c->range_start() == c->range_end()) return;
    low = std::min(low, c->range_start());
    high = std::max(high, c->range_end());
  });
  return high == none_high || low == none_low ? 0 : high;
}

// One controller with a loop mode other than clamp is enough, a named track's included.
bool Animation::is_looped() const {
  bool looped = false;
  visit_controllers(*this, [&](const g::Controller* c) {
    if (c && c->loop_mode() != g::Controller::clamp) looped = true;
  });
  return looped;
}

void Animation::load_textures(SkinAccess& skin, const std::string& folder, int mode) {
  for (Object& object : m_objects) object.material.load_textures(skin, folder, mode);
}

void Animation::replace_texture(const std::string& name, const Material::Image& image) {
  for (Object& object : m_objects) object.material.replace_texture(name, image);
}

// Maps the time into the track's own range first, then multiplies its base matrix by the
// transformation found there. For an unknown name the pose is left untouched, which locator_matrix
// relies on to return its identity.
bool Animation::locator_pose(const std::string& name, float time, math::Matrix4& pose) {
  auto at = m_named_controllers.find(name);
  if (at == m_named_controllers.end()) return false;
  g::TransformationController& controller = at->second;
  math::Matrix4 c;
  controller.transformation_at(controller.map_time(time), c);
  pose = math::Matrix4::product(controller.base_matrix(), c);
  return true;
}

math::Matrix4 Animation::locator_matrix(const std::string& name, float time) {
  math::Matrix4 pose = math::Matrix4::identity();
  // Flips y only for a track that was found, so that an unknown name yields a plain identity
  // rather than a mirrored one.
  if (locator_pose(name, time, pose)) pose.scale_by({1, -1, 1, 1});
  return pose;
}

math::Vector2<float> Animation::locator_position(const std::string& name, float time) {
  math::Matrix4 pose;
  if (!locator_pose(name, time, pose)) return {0, 0};
  // Sending the origin through the pose leaves just its translation. The y is negated as for drawn
  // vertices, but the half pixel that put_vertex takes off is not applied here.
  math::Vector4<float> origin{0, 0, 0, 1};
  origin.transform(pose);
  return {origin.x, -origin.y};
}

namespace {

// Writes one chunk vertex: the scene point through the world matrix into drawing coordinates,
// the texture coordinates through the material's texture matrix.
void put_vertex(Gleam::TriangleVertex& out, const Vertex& v, const math::Matrix4& w, const math::Matrix4& t,
                float& depth) {
  // Row vector times matrix, with the translation in elements 12 to 14. Under an identity matrix
  // the point (10, 20, 5) comes out at x 9.5 and y -20.5 with depth -5.
  const float px = v.x * w[0] + v.y * w[4] + v.z * w[8] + w[12];
  const float py = v.x * w[1] + v.y * w[5] + v.z * w[9] + w[13];
  const float pz = v.x * w[2] + v.y * w[6] + v.z * w[10] + w[14];
  out.x = px - 0.5f;
  out.y = -py - 0.5f;
  // The texture coordinates count as the point (u, v, 1, 1), so both the third and the fourth row
  // of the matrix shift them.
  out.u = v.u * t[0] + v.v * t[4] + t[8] + t[12];
  out.v = v.u * t[1] + v.v * t[5] + t[9] + t[13];
  out.color = v.color;
  // Negated so that a larger z sorts earlier. Each call overwrites the value, so a chunk ends with
  // the depth of its last vertex, not an average or a nearest point.
  depth = -pz;
}

bool indices_within(const std::vector<uint32_t>& indices, size_t count) {
  return std::all_of(indices.begin(), indices.end(), [count](uint32_t i) { return i < count; });
}

// Unrolls the index list so that each triangle owns its three vertices: a quad of 4 vertices and 6
// indices becomes 6 chunk vertices. The chunk keeps its vector between times, so its room is used
// again.
void build_static_chunk(Animation::RenderChunk& chunk, const Object& object, const math::Matrix4& w) {
  const Mesh& mesh = object.mesh;
  // The reader refuses such indices; a scene built in memory draws nothing rather than reading
  // past its vertices.
  if (!indices_within(mesh.indices, mesh.vertices.size())) {
    chunk.vertices.clear();
    return;
  }
  ProfileBlock profile("a3d::Animation::render.create_static_mesh_chunks");
  chunk.vertices.resize(mesh.indices.size());
  const math::Matrix4& t = object.material.texture_matrix();
  for (size_t k = 0; k < mesh.indices.size(); ++k)
    put_vertex(chunk.vertices[k], mesh.vertices[mesh.indices[k]], w, t, chunk.depth);
}

// Picks the keys around the morph time, blends the two targets they name and projects the outcome
// like a static mesh. With just one neighbouring key its target is shown unblended.
void build_morph_chunk(Animation::RenderChunk& chunk, const Object& object, const math::Matrix4& w) {
  const MeshMorph& morph = object.morph;
  auto [k0, k1] = morph.keys.neighbour_keys(morph.morph_time());
  // Without keys there is no target to show.
  const auto target_of = [&](const g::LinearKey<int32_t>* key) -> const std::vector<Vertex>* {
    // A key's value is the number of a target. The sign is tested before the cast, which would
    // turn a negative number into a huge one.
    if (key == nullptr || key->value < 0 || static_cast<size_t>(key->value) >= morph.targets.size()) return nullptr;
    const std::vector<Vertex>& target = morph.targets[static_cast<size_t>(key->value)];
    // Checked for each target, since a scene built in memory may hold targets of different
    // lengths.
    return indices_within(morph.indices, target.size()) ? &target : nullptr;
  };
  const std::vector<Vertex>* a = target_of(k0);
  const std::vector<Vertex>* b = k1 != nullptr ? target_of(k1) : nullptr;
  // A second key that names no usable target empties the chunk too, instead of freezing it on the
  // first target.
  if (a == nullptr || (k1 != nullptr && b == nullptr)) {
    chunk.vertices.clear();
    return;
  }
  ProfileBlock profile("a3d::Animation::render.create_morph_mesh_chunks");
  chunk.vertices.resize(morph.indices.size());
  const math::Matrix4& t = object.material.texture_matrix();
  // The share of the later key: between keys at 1 and 3, a morph time of 1.5 gives 0.25, so an x
  // going from 10 to 20 stands at 12.5.
  const float f = b != nullptr ? (morph.morph_time() - k0->time) / (k1->time - k0->time) : 0;
  for (size_t k = 0; k < morph.indices.size(); ++k) {
    const size_t idx = morph.indices[k];
    Vertex v = (*a)[idx];
    if (b != nullptr) {
      // The colour stays the earlier key's: only places and texture coordinates blend.
      const Vertex& o = (*b)[idx];
      v.x = v.x * (1 - f) + o.x * f;
      v.y = v.y * (1 - f) + o.y * f;
      v.z = v.z * (1 - f) + o.z * f;
      v.u = v.u * (1 - f) + o.u * f;
      v.v = v.v * (1 - f) + o.v * f;
    }
    put_vertex(chunk.vertices[k], v, w, t, chunk.depth);
  }
}

// Shared by every animation: one draw call copies at most this many triangles.
Gleam::TriangleVertex (&triangle_buffer())[Animation::kMaxTriangles][3] {
  // Filled anew for each chunk drawn, so its contents last only until the next one, and two
  // threads must not render at the same time.
  static Gleam::TriangleVertex buffer[Animation::kMaxTriangles][3];
  return buffer;
}

}  // namespace

void Animation::get_render_chunks(float time) {
  if (time == m_chunk_time) return;
  ProfileBlock profile("a3d::Animation::get_render_chunks");
  // The controllers must run before the loop below, which reads the transformation results,
  // texture matrices and morph times they leave.
  set_time(time);
  m_chunk_time = time;
  // The bounds belong to the vertices about to be replaced; dimensions measures again when asked.
  m_bounds_valid = false;
  m_chunks.resize(m_objects.size());
  for (size_t i = 0; i < m_objects.size(); ++i) {
    Object& object = m_objects[i];
    std::shared_ptr<RenderChunk>& chunk = m_chunks[i];
    // Chunks are made once and refilled afterwards. After the last sort, slot i may hold the chunk
    // of another object, so the material pointer and the vertices are set afresh.
    if (!chunk) chunk = std::make_shared<RenderChunk>();
    // Points into the object itself, so the chunk must not be drawn once that object is gone.
    chunk->material = &object.material;
    const math::Matrix4 w = object.discrete
                                ? math::Matrix4::product(object.discrete_transformation.result(), object.transformation.result())
                                : object.transformation.result();
    // The static mesh wins: an object with indices in both its mesh and its morph never shows the
    // morph.
    if (!object.mesh.indices.empty()) {
      build_static_chunk(*chunk, object, w);
    } else if (!object.morph.indices.empty()) {
      build_morph_chunk(*chunk, object, w);
    } else {
      // Chunks are reused in sorted order: without geometry of its own this one would keep
      // another object's triangles.
      chunk->vertices.clear();
    }
  }
  // Insertion: stable without a scratch buffer, and next to free for the order of the last time.
  for (size_t i = 1; i < m_chunks.size(); ++i) {
    // Swaps pointers, not vertices. The strict comparison leaves chunks of equal depth in the
    // order they had, which keeps overlapping ones from changing places.
    for (size_t j = i; j > 0 && m_chunks[j]->depth < m_chunks[j - 1]->depth; --j) std::swap(m_chunks[j], m_chunks[j - 1]);
  }
}

void Animation::render(Gleam::Graphics& g, const math::Matrix4& m, float time, const Gleam::Color& colour,
                       int draw_mode, int chunk_filter) {
  ProfileBlock profile("a3d::Animation::render");
  // Both settings are put back at the end. Tinting has to be on for the colour and alpha set per
  // chunk to act on the images.
  const int old_mode = g.GetDrawMode();
  const bool old_tint = g.GetTintImages();
  g.SetTintImages(true);
  get_render_chunks(time);
  auto& buffer = triangle_buffer();
  // Triangles wholly outside the clip (a pixel of margin) are left out before they reach the
  // rasteriser, whose setup per triangle would cost a hit test of one pixel most of its time.
  const Gleam::Rect& clip = g.clipRect;
  // The vertices are tested before the graphics translation is added, so the clip is moved back by
  // it. With a clip from 0 to 800 and a translateX of 100, the limits are -101 and 701.
  const float clip_left = static_cast<float>(clip.x) - g.translateX - 1;
  const float clip_top = static_cast<float>(clip.y) - g.translateY - 1;
  const float clip_right = static_cast<float>(clip.x + clip.width) - g.translateX + 1;
  const float clip_bottom = static_cast<float>(clip.y + clip.height) - g.translateY + 1;
  for (const std::shared_ptr<RenderChunk>& chunk : m_chunks) {
    const size_t n = chunk->vertices.size() / 3;
    if (n > static_cast<size_t>(kMaxTriangles)) continue;
    const Material& material = *chunk->material;
    if (chunk_filter != -1 && material.blend_mode() != chunk_filter) continue;
    size_t kept = 0;
    {
      ProfileBlock copy("a3d::Animation::render.copy_triangles");
      const Gleam::TriangleVertex* from = chunk->vertices.data();
      for (size_t i = 0; i < n; ++i, from += 3) {
        // The slot advances only for a kept triangle, so the next one overwrites a triangle found
        // outside. Since kept never passes i, the limit on n also guards the buffer.
        Gleam::TriangleVertex(&to)[3] = buffer[kept];
        for (int c = 0; c < 3; ++c) {
          to[c] = from[c];
          // Chunk vertices are already flat, so only the x, y and translation elements of the
          // matrix count. Colour and texture coordinates come along with the whole-vertex copy
          // above.
          to[c].x = from[c].x * m[0] + from[c].y * m[4] + m[12];
          to[c].y = from[c].x * m[1] + from[c].y * m[5] + m[13];
        }
        // Outside means all three corners lie beyond the same edge. A triangle that passes a
        // corner of the clip without touching it is kept, which costs time but loses no picture.
        const bool outside = (to[0].x < clip_left && to[1].x < clip_left && to[2].x < clip_left) ||
                             (to[0].x > clip_right && to[1].x > clip_right && to[2].x > clip_right) ||
                             (to[0].y < clip_top && to[1].y < clip_top && to[2].y < clip_top) ||
                             (to[0].y > clip_bottom && to[1].y > clip_bottom && to[2].y > clip_bottom);
        if (!outside) ++kept;
      }
    }
    const float material_alpha = material.alpha() * 255.0f;
    // A colour alpha of 128 with a material alpha of 0.5 gives 128 * 127.5 / 255 = 64. The cap
    // comes before the cast because a float too large for an int has no defined conversion.
    const double product = static_cast<double>(colour.alpha) * static_cast<double>(material_alpha) / 255.0;
    // A file may hold any float as the alpha: nothing is more than opaque, and what is not a
    // number draws nothing.
    const int alpha = product > 0 ? static_cast<int>(std::min(product, 255.0)) : 0;
    g.SetColor(Gleam::Color(colour.red, colour.green, colour.blue, alpha));
    g.SetDrawMode(draw_mode == -1 ? material.blend_mode() : draw_mode);
    if (material.texture() && alpha > 0 && kept > 0) {
      ProfileBlock draw("a3d::Animation::render.DrawTrianglesTex");
      g.DrawTexturedTriangles(material.texture().get(), buffer, static_cast<int>(kept));
    }
  }
  g.SetTintImages(old_tint);
  g.SetDrawMode(old_mode);
}

void Animation::render_at(Gleam::Graphics& g, float x, float y, float time, float scale, int red, int green, int blue,
                          int alpha, int draw_mode) {
  math::Matrix4 m;
  m.set_scaling({scale, scale, scale, 1});
  m.translate_by({x, y, 0});
  render(g, m, time, Gleam::Color(red, green, blue, alpha), draw_mode, -1);
}

void Animation::render_at_point(Gleam::Graphics& g, math::Vector2<float> at, float time, float scale, int red,
                                int green, int blue, int alpha, int draw_mode) {
  render_at(g, at.x, at.y, time, scale, red, green, blue, alpha, draw_mode);
}

void Animation::render_at_flipped(Gleam::Graphics& g, float x, float y, float time, float scale, int red, int green,
                                  int blue, int alpha) {
  math::Matrix4 m;
  // The chunk vertices have y negated already; the negative y scale undoes that.
  m.set_scaling({scale, -scale, scale, 1});
  m.translate_by({x, y, 0});
  render(g, m, time, Gleam::Color(red, green, blue, alpha), -1, -1);
}

math::Rect2<float> Animation::dimensions(float time) {
  ProfileBlock profile("a3d::Animation::dimensions");
  get_render_chunks(time);
  // Hover tests ask again and again at one time.
  if (m_bounds_valid) return m_bounds;
  // Inverted on purpose of the comparison: the first vertex replaces all four sides. Left as they
  // are without vertices, they contain no point, so get_pixel returns 0.
  math::Rect2<float> r{9999999.0f, 9999999.0f, -999999.0f, -999999.0f};
  for (const std::shared_ptr<RenderChunk>& chunk : m_chunks) {
    for (const Gleam::TriangleVertex& v : chunk->vertices) {
      r.left = std::min(r.left, v.x);
      r.top = std::min(r.top, v.y);
      r.right = std::max(r.right, v.x);
      r.bottom = std::max(r.bottom, v.y);
    }
  }
  m_bounds = r;
  m_bounds_valid = true;
  return r;
}

// Draws the animation at full white and opacity into a tiny image, shifted so that the point asked
// for falls on its first pixel, then reads that pixel.
uint32_t Animation::get_pixel(math::Vector2<float> point, float time) {
  ProfileBlock profile("a3d::Animation::get_pixel()");
  ProfileBlock global("Animation::get_pixel() [global]", false, true);
  const math::Rect2<float> r = dimensions(time);
  // The right and bottom sides do not belong to the bounds. Written as a negation, the test also
  // turns away a point with a NaN in it.
  if (!(r.left <= point.x && point.x < r.right && r.top <= point.y && point.y < r.bottom)) return 0;
  Gleam::MemoryImage pixel;
  pixel.CreateBlank(2, 2);
  // Only the first pixel is read back, so it is the one that has to start at 0.
  pixel.GetBits()[0] = 0;
  {
    Gleam::Graphics g(&pixel);
    render_at(g, -point.x, -point.y, time, 1, 255, 255, 255, 255, -1);
  }
  return pixel.GetBits()[0];
}

namespace {
// The names are literals and do not follow a rename of the C++ types, the "class " prefix and
// template arguments included.
Factory<Material> material_factory("class varok::gleam::a3d::Material");
Factory<MeshMorph> mesh_morph_factory("class varok::gleam::a3d::MeshMorph");
Factory<AlphaController> alpha_controller_factory(
    "class varok::g::MethodLinearController<class varok::gleam::a3d::Material,float,"
    "&varok::gleam::a3d::Material::set_alpha>");
Factory<MorphTimeController> morph_time_controller_factory(
    "class varok::g::MethodLinearController<class varok::gleam::a3d::MeshMorph,float,"
    "&varok::gleam::a3d::MeshMorph::set_morph_time>");
}  // namespace

}  // namespace varok::gleam::a3d
