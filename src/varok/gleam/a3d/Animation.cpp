#include "src/varok/gleam/a3d/Animation.h"

#include <algorithm>
#include <limits>

#include "src/varok/AbstractFactory.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/a3d/TextureCache.h"

namespace varok::gleam::a3d {

MeshMorph::~MeshMorph() = default;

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

void Material::release_textures() {
  if (!m_holds_cache_users) return;
  m_holds_cache_users = false;
  if (m_texture_names.empty()) {
    texture_cache().release(m_texture_name, m_folder);
  } else {
    for (const std::string& name : m_texture_names) texture_cache().release(name, m_folder);
  }
}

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
  release_textures();
  m_folder = folder;
  if (m_texture_names.empty()) {
    m_texture = texture_cache().acquire(m_texture_name, folder, skin, mode);
  } else {
    m_textures.resize(m_texture_names.size());
    for (size_t i = 0; i < m_texture_names.size(); ++i) {
      m_textures[i] = texture_cache().acquire(m_texture_names[i], folder, skin, mode);
    }
    m_texture = m_textures[0];
  }
  m_holds_cache_users = true;
}

void Material::replace_texture(const std::string& name, const Image& image) {
  if (m_texture_names.empty()) {
    if (name == m_texture_name) m_texture = image;
    return;
  }
  for (size_t i = 0; i < m_texture_names.size() && i < m_textures.size(); ++i) {
    if (m_texture_names[i] == name) m_textures[i] = image;
  }
}

void Animation::set_time(float time) {
  if (time == m_current_time) return;
  ProfileBlock profile("a3d::Animation::set_time");
  for (Object& object : m_objects) {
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
    if (object.discrete) visit(&object.discrete_transformation);
    for (const auto& entry : object.material.controllers()) visit(entry.get());
    for (const auto& entry : object.morph.controllers()) visit(entry.get());
  }
  for (const auto& [name, controller] : animation.named_controllers()) visit(&controller);
}

}  // namespace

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
  if (locator_pose(name, time, pose)) pose.scale_by({1, -1, 1, 1});
  return pose;
}

math::Vector2<float> Animation::locator_position(const std::string& name, float time) {
  math::Matrix4 pose;
  if (!locator_pose(name, time, pose)) return {0, 0};
  math::Vector4<float> origin{0, 0, 0, 1};
  origin.transform(pose);
  return {origin.x, -origin.y};
}

namespace {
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
