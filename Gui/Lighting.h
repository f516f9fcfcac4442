#pragma once
// Stands in for the level lighting until it is built: the darkenings that light sources and rain
// hand over wait in a list, and nothing is drawn.
#include <memory>
#include <string>
#include <vector>

namespace varok::game::gui {

namespace lighting {

class Darkening {
 public:
  explicit Darkening(std::string picture_path) : m_path(std::move(picture_path)) {}
  const std::string& path() const { return m_path; }
  float intensity() const { return m_intensity; }
  void set_intensity(float value) {
    if (value != m_intensity) changed = true;
    m_intensity = value;
  }
  bool changed = false;

 private:
  std::string m_path;
  float m_intensity = 1.0f;
};

}  // namespace lighting

class Lighting {
 public:
  void add_darkening(std::shared_ptr<lighting::Darkening> darkening) {
    m_darkenings.push_back(std::move(darkening));
    changed = true;
  }
  const std::vector<std::shared_ptr<lighting::Darkening>>& darkenings() const { return m_darkenings; }
  bool changed = false;

 private:
  std::vector<std::shared_ptr<lighting::Darkening>> m_darkenings;
};

}  // namespace varok::game::gui
