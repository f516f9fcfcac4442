#pragma once
// The level darkening on the 3D device: instead of full-screen pictures, a coarse grid of
// triangles over the play field whose vertex colours carry the darkening, drawn in multiply mode
// with a tiny white texture. Every picture the lighting would draw into a composite is sampled at
// the grid's points into a small vertices image (one pixel per point); the samples are kept by
// picture and position, so a steady scene costs one triangle draw.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "framework/graphics/Color.h"
#include "logic/GridMesh.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::gui {

class DrawingByMesh {
 public:
  // One picture sampled at the grid points it covers, for one position.
  struct VerticesImageData {
    std::shared_ptr<Gleam::MemoryImage> patch;
    math::Point2<int> grid_origin;
    // The counter when the patch was last drawn into mesh 0 and into mesh 1.
    int used_at[2] = {-1, -1};
  };
  // Index 0 stands for the composite, 1 for the composite with the torch.
  struct MeshDarkening {
    lib::GridMesh image_regular_triangles;
    std::shared_ptr<Gleam::MemoryImage> vertices_image;
    int changed_at = 0;
    int applied_at = 0;
  };

  DrawingByMesh();
  ~DrawingByMesh();
  DrawingByMesh(const DrawingByMesh&) = delete;
  DrawingByMesh& operator=(const DrawingByMesh&) = delete;

  // The rectangle is (left, top, right, bottom). A new rectangle or step rebuilds both meshes and
  // forgets the samples. A step below 1 would leave no point count: it is reported and (10, 10)
  // is used.
  void setup(const math::Rect2<int>& rect, math::Point2<int> step);
  // The picture sampled at the grid points under it, drawn into the mesh's vertices image.
  void draw_light(int index, Gleam::Image* image, math::Point2<int> pos, const Gleam::Color& colour, bool mirrored,
                  int draw_mode);
  void copy_darkening(int dst, int src);
  void draw(Gleam::Graphics& g, int index);

  // The pixel at (x, y), or the mean of the step-sized box centred there, clipped to the image.
  uint32_t sample_light(Gleam::MemoryImage& image, int x, int y, bool single_pixel) const;

  // Read by tests and the lighting.
  const MeshDarkening& mesh(int index) const { return m_meshes[index]; }
  math::Point2<int> step() const { return m_step; }
  int counter() const { return m_counter; }
  using PatchCache = std::map<std::string, std::map<std::pair<int, int>, VerticesImageData>>;
  const PatchCache& cache() const { return m_cache; }
  // Samples made since construction; a reused patch makes none.
  int samples_made() const { return m_samples_made; }

  // "menu/game/Lighting/DrawingByMesh", attribute "mesh_step"; (10, 10) when missing.
  static math::Point2<int> skin_mesh_step();

 private:
  math::Vector2<float> grid_point_position(const MeshDarkening& mesh, int i, int j) const;
  void prune_cache();

  math::Rect2<int> m_rect{0, 0, 0, 0};
  math::Point2<int> m_step{0, 0};
  std::shared_ptr<Gleam::MemoryImage> m_texture;
  PatchCache m_cache;
  MeshDarkening m_meshes[2];
  int m_counter = 0;
  int m_samples_made = 0;
  // Whether a draw that cannot honour its mode says so; asked with every draw, read once.
  bool m_warn_unsupported = true;
};

}  // namespace varok::game::gui
