#pragma once
// An a3d animation: a small scene of textured triangle meshes, each object moved by its
// transformation controllers, optionally morphed between whole vertex sets, with a material
// whose alpha, texture choice and texture placement follow controllers too. Time is its only
// input; drawing turns the evaluated scene into 2D triangles.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/g/Controller.h"
#include "src/varok/g/Interpolators.h"
#include "src/varok/g/TransformationController.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/TriangleVertex.h"
#include "src/varok/math/Matrix4.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::gleam {
class SkinAccess;
}

namespace varok::gleam::a3d {

struct Vertex {
  float x = 0;
  float y = 0;
  float z = 0;
  float u = 0;
  float v = 0;
  uint32_t color = 0;
  friend bool operator==(const Vertex&, const Vertex&) = default;
};

struct Mesh {
  std::vector<Vertex> vertices;
  // Three per triangle, positions into the vertices.
  std::vector<uint32_t> indices;
};

class MeshMorph : public g::ControlledObj {
 public:
  using Keys = g::LinearInterpolator<g::LinearKey<int32_t>>;

  MeshMorph() = default;
  MeshMorph(const MeshMorph&) = default;
  MeshMorph& operator=(const MeshMorph&) = delete;
  ~MeshMorph() override;

  void set_morph_time(float t) { m_morph_time = t; }
  float morph_time() const { return m_morph_time; }

  // Each a whole vertex set of the object, all of one length.
  std::vector<std::vector<Vertex>> targets;
  // Morph times paired with target numbers.
  Keys keys;
  // Three per triangle, positions into a target.
  std::vector<uint32_t> indices;

 private:
  float m_morph_time = 0;
};

class Material : public g::ControlledObj {
 public:
  using Image = std::shared_ptr<Gleam::Image>;

  Material() = default;
  // A copy shares the images but holds no users of the texture cache: only the material that
  // loaded them gives them back.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;
  ~Material() override;

  void set_alpha(float alpha) { m_alpha = alpha; }
  float alpha() const { return m_alpha; }
  int blend_mode() const { return m_blend_mode; }
  void set_blend_mode(int mode) { m_blend_mode = mode; }
  int texture_index() const { return m_texture_index; }
  // An index beyond the loaded textures keeps the texture shown and is reported once.
  void set_texture_index(int index);
  const math::Matrix4& texture_matrix() const { return m_texture_matrix; }
  void set_texture_matrix(const math::Matrix4& m) { m_texture_matrix = m; }
  const std::string& texture_name() const { return m_texture_name; }
  void set_texture_name(std::string name) { m_texture_name = std::move(name); }
  const std::vector<std::string>& texture_names() const { return m_texture_names; }
  void add_texture_name(std::string name) { m_texture_names.push_back(std::move(name)); }
  void clear_texture_names() { m_texture_names.clear(); }
  const std::vector<Image>& textures() const { return m_textures; }
  const Image& texture() const { return m_texture; }
  const std::string& folder() const { return m_folder; }

  // From the texture cache; `mode` says how a missing texture is reported.
  void load_textures(SkinAccess& skin, const std::string& folder, int mode);
  // Exact names, extension included; with several textures the one shown stays until the next
  // texture index.
  void replace_texture(const std::string& name, const Image& image);

 private:
  void release_textures();

  int m_texture_index = 0;
  float m_alpha = 1.0f;
  int m_blend_mode = 0;
  std::string m_texture_name;
  std::vector<std::string> m_texture_names;
  std::vector<Image> m_textures;
  Image m_texture;
  std::string m_folder;
  math::Matrix4 m_texture_matrix = math::Matrix4::identity();
  bool m_holds_cache_users = false;
  bool m_reported_index = false;
};

using AlphaController = g::MethodLinearController<Material, float, &Material::set_alpha>;
using MorphTimeController = g::MethodLinearController<MeshMorph, float, &MeshMorph::set_morph_time>;

// One scene object. Copies are deep: controllers are cloned through their factories.
struct Object {
  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = delete;

  g::TransformationController transformation;
  g::DiscreteTransformationController discrete_transformation;
  Material material;
  Mesh mesh;
  MeshMorph morph;
  // The discrete transformation takes part only while this is set.
  bool discrete = false;
};

class Animation {
 public:
  // The evaluated triangles of one object: three vertices per triangle in drawing coordinates
  // (scene y flipped, half a pixel off), drawn with the object's material.
  struct RenderChunk {
    std::vector<Gleam::TriangleVertex> vertices;
    Material* material = nullptr;
    float depth = 0;
  };
  // A draw call takes at most this many triangles; a larger chunk is not drawn.
  static constexpr int kMaxTriangles = 5000;

  Animation() = default;

  // Applies every controller once per distinct time.
  void set_time(float time);
  // The latest range end of the controllers that span a range; 0 without one.
  float duration() const;
  bool is_looped() const;
  void load_textures(SkinAccess& skin, const std::string& folder, int mode);
  void replace_texture(const std::string& name, const Material::Image& image);
  // The named track's pose in the drawing's y-down orientation; identity for an unknown name.
  math::Matrix4 locator_matrix(const std::string& name, float time);
  // (0, 0) for an unknown name.
  math::Vector2<float> locator_position(const std::string& name, float time);

  // Evaluates every object at the time, once per distinct time; the chunks end sorted by depth,
  // the farthest (largest z) first.
  void get_render_chunks(float time);
  const std::vector<std::shared_ptr<RenderChunk>>& render_chunks() const { return m_chunks; }
  // Draw mode -1 takes each material's blend mode; a chunk filter other than -1 draws only the
  // chunks whose material blends so. Leaves the drawing colour as the last chunk set it.
  void render(Gleam::Graphics& g, const math::Matrix4& m, float time, const Gleam::Color& colour, int draw_mode,
              int chunk_filter);
  void render_at(Gleam::Graphics& g, float x, float y, float time, float scale, int red, int green, int blue,
                 int alpha, int draw_mode);
  void render_at_point(Gleam::Graphics& g, math::Vector2<float> at, float time, float scale, int red, int green,
                       int blue, int alpha, int draw_mode);
  // Upside down: for drawings whose y axis already points down.
  void render_at_flipped(Gleam::Graphics& g, float x, float y, float time, float scale, int red, int green, int blue,
                         int alpha);
  // Bounds of every chunk vertex; (9999999, 9999999, -999999, -999999) without any.
  math::Rect2<float> dimensions(float time);
  // The packed pixel drawn at a point of the drawing coordinates; 0 outside the bounds.
  uint32_t get_pixel(math::Vector2<float> point, float time);

  std::deque<Object>& objects() { return m_objects; }
  const std::deque<Object>& objects() const { return m_objects; }
  std::map<std::string, g::TransformationController>& named_controllers() { return m_named_controllers; }
  const std::map<std::string, g::TransformationController>& named_controllers() const {
    return m_named_controllers;
  }
  float chunk_time() const { return m_chunk_time; }
  void set_chunk_time(float t) {
    m_chunk_time = t;
    m_bounds_valid = false;
  }
  float current_time() const { return m_current_time; }

 private:
  // B x C of the named track at the time, or false for an unknown name.
  bool locator_pose(const std::string& name, float time, math::Matrix4& pose);

  // A deque: objects never move once made, so their controllers never see a copy of them.
  std::deque<Object> m_objects;
  std::map<std::string, g::TransformationController> m_named_controllers;
  float m_chunk_time = -1;
  float m_current_time = -1;
  std::vector<std::shared_ptr<RenderChunk>> m_chunks;
  // Of the chunks held, once asked for.
  math::Rect2<float> m_bounds;
  bool m_bounds_valid = false;
};

}  // namespace varok::gleam::a3d
