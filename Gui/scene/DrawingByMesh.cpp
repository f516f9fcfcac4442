/*
 * Darkens the play field through the vertex colours of a coarse triangle grid. setup sizes two
 * meshes to one rectangle and has to run first, since it creates the vertices images and the
 * texture. draw_light reduces a picture to a patch of samples, keeps it by file path and position,
 * and blends it into a mesh's vertices image. draw copies that image to the grid's colours if it
 * has changed, renders the triangles, drops stale patches and advances the counter that both
 * meshes share for marking changes and uses.
 */
#include "Gui/scene/DrawingByMesh.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

constexpr int kDefaultStep = 10;

}  // namespace

DrawingByMesh::DrawingByMesh()
    : m_warn_unsupported(!gleam::app_config().get<bool>("debug/@skip_warnings_of_unsupported_drawing", false)) {}
DrawingByMesh::~DrawingByMesh() = default;

math::Point2<int> DrawingByMesh::skin_mesh_step() {
  gleam::SkinAccess& skin = gleam::common_skin_access();
  const std::string path = "menu/game/Lighting/DrawingByMesh";
  if (!skin.value_exist(path, "mesh_step")) return {kDefaultStep, kDefaultStep};
  return skin.int_pair_in(path, "mesh_step", {kDefaultStep, kDefaultStep}, bounds::size);
}

void DrawingByMesh::setup(const math::Rect2<int>& rect, math::Point2<int> step) {
  // A step of 0 would divide the point counts by 0, a negative one give no grid.
  if (!VAROK_EXPECT(step.x > 0 && step.y > 0)) step = {kDefaultStep, kDefaultStep};
  // With the same rectangle and step the meshes, samples and counter are left as they are, so
  // repeated calls cost almost nothing.
  if (!(rect == m_rect) || !(step == m_step)) {
    m_rect = rect;
    m_step = step;
    m_cache.clear();
    m_counter = 0;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // One point more than there are whole steps: a width of 800 with a step of 10 gives 81. The
    // minimum of two keeps one cell even when the rectangle is narrower than a step.
    const int points_x = std::max(w / step.x + 1, 2);
    const int points_y = std::max(h / step.y + 1, 2);
    for (MeshDarkening& mesh : m_meshes) {
      mesh.image_regular_triangles.create({static_cast<float>(w), static_cast<float>(h)}, points_x, points_y);
      mesh.image_regular_triangles.set_position({static_cast<float>(rect.left), static_cast<float>(rect.top)});
      mesh.vertices_image = std::make_shared<Gleam::MemoryImage>();
      mesh.vertices_image->CreateBlank(points_x, points_y);
      // Nothing reaches the vertex colours until a picture is drawn into the vertices image.
      mesh.changed_at = m_counter - 1;
      // The counter is 0 here, so both marks become -1. Equal marks mean there is nothing to copy,
      // and the first draw_light, which marks 0, then counts as a change.
      mesh.applied_at = m_counter - 1;
    }
  }
  // The texture does not depend on the rectangle or step, so it is made once and survives every
  // rebuild of the grid.
  if (!m_texture) {
    m_texture = std::make_shared<Gleam::DDImage>();
    m_texture->CreateBlank(2, 2);
    m_texture->FillRect(Gleam::Rect(0, 0, 2, 2), Gleam::Color(255, 255, 255, 255), 0);
  }
}

math::Vector2<float> DrawingByMesh::grid_point_position(const MeshDarkening& mesh, int i, int j) const {
  const lib::GridMesh& grid = mesh.image_regular_triangles;
  return {grid.position().x + static_cast<float>(i) * grid.cell_size().x,
          grid.position().y + static_cast<float>(j) * grid.cell_size().y};
}

uint32_t DrawingByMesh::sample_light(Gleam::MemoryImage& image, int x, int y, bool single_pixel) const {
  const int width = image.Width();
  const int height = image.Height();
  const uint32_t* bits = image.GetBits();
  if (single_pixel) {
    // A grid point on the far edge falls one past the last pixel and takes that last pixel
    // instead. Anything further out is reported and gives 0.
    if (x == width) x = width - 1;
    if (y == height) y = height - 1;
    const bool pixel_in_image = x >= 0 && y >= 0 && x < width && y < height;
    if (!pixel_in_image) {
      expect_failed("pixel_in_image(pos_on_image, image)");
      return 0;
    }
    return bits[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
  // The box starts half a step before the point and its right and bottom ends are exclusive: a
  // step of 10 at x 3 covers -2 to 8, which is clipped to 0 to 8.
  const int left = std::max(x - m_step.x / 2, 0);
  const int top = std::max(y - m_step.y / 2, 0);
  const int right = std::min(x - m_step.x / 2 + m_step.x, width);
  const int bottom = std::min(y - m_step.y / 2 + m_step.y, height);
  if (right <= left || bottom <= top) {
    expect_failed("!points_region.empty()");
    return 0;
  }
  uint64_t sum[4] = {0, 0, 0, 0};
  for (int row = top; row < bottom; ++row) {
    const uint32_t* p = bits + static_cast<size_t>(row) * static_cast<size_t>(width);
    for (int col = left; col < right; ++col) {
      for (int c = 0; c < 4; ++c) sum[c] += (p[col] >> (24 - 8 * c)) & 0xFF;
    }
  }
  // Dividing by the clipped area rather than by the full step area keeps samples at the picture's
  // edge from coming out too weak. Each of the four channels is averaged by itself and rounded
  // down.
  const uint64_t count = static_cast<uint64_t>(right - left) * static_cast<uint64_t>(bottom - top);
  uint32_t result = 0;
  for (int c = 0; c < 4; ++c) result |= static_cast<uint32_t>(sum[c] / count) << (24 - 8 * c);
  return result;
}

void DrawingByMesh::draw_light(int index, Gleam::Image* image, math::Point2<int> pos, const Gleam::Color& colour,
                               bool mirrored, int draw_mode) {
  auto* memory_image = dynamic_cast<Gleam::MemoryImage*>(image);
  // The file path is part of the cache key, so a picture without one could not be told from
  // another and is refused.
  if (!memory_image || memory_image->filePath.empty()) {
    expect_failed("!image_file_path.empty() && memory_image");
    return;
  }
  MeshDarkening& mesh = m_meshes[index];
  if (!mesh.vertices_image) return;
  const std::pair<int, int> key{pos.x, pos.y};
  auto& by_position = m_cache[memory_image->filePath];
  auto found = by_position.find(key);
  if (found == by_position.end()) {
    const lib::GridMesh& grid = mesh.image_regular_triangles;
    const Gleam::Rect points = grid.points_in_area(
        static_cast<float>(pos.x), static_cast<float>(pos.y), static_cast<float>(pos.x + memory_image->Width()),
        static_cast<float>(pos.y + memory_image->Height()));
    // points_in_area gives the end column and row in width and height.
    const int i0 = points.x;
    const int j0 = points.y;
    const int i1 = points.width;
    const int j1 = points.height;
    // A small picture can lie between the grid points and cover none. It then adds nothing, and
    // the mesh is not marked as changed.
    if (i1 <= i0 || j1 <= j0) return;
    auto patch = std::make_shared<Gleam::MemoryImage>();
    patch->CreateBlank(i1 - i0, j1 - j0);
    uint32_t* out = patch->GetBits();
    for (int j = j0; j < j1; ++j) {
      for (int i = i0; i < i1; ++i) {
        // The grid point is turned into the picture's own pixels: a point at x 130 over a picture
        // placed at x 100 samples x 30.
        const math::Vector2<float> p = grid_point_position(mesh, i, j);
        const int x = static_cast<int>(p.x - static_cast<float>(pos.x));
        const int y = static_cast<int>(p.y - static_cast<float>(pos.y));
        out[static_cast<size_t>(j - j0) * static_cast<size_t>(i1 - i0) + static_cast<size_t>(i - i0)] =
            sample_light(*memory_image, x, y, index == 1);
      }
    }
    // The samples were written straight through GetBits, so the patch has to be told that its
    // pixels are new before it is drawn.
    patch->MarkBitsChanged();
    ++m_samples_made;
    by_position[key] = VerticesImageData{patch, {i0, j0}, {-1, -1}};
    found = by_position.find(key);
  }
  VerticesImageData& data = found->second;
  // The mesh and the patch get the same mark. prune_cache keeps a patch for as long as its mark
  // equals the mesh's.
  mesh.changed_at = m_counter;
  data.used_at[index] = m_counter;
  const Gleam::Rect source(0, 0, data.patch->Width(), data.patch->Height());
  // Colour, mirroring and draw mode are applied here and not stored in the patch, so a light that
  // only changes its colour reuses its samples.
  if (mirrored) {
    mesh.vertices_image->DrawImageMirrored(data.patch.get(), data.grid_origin.x, data.grid_origin.y, source, colour,
                                           draw_mode);
  } else {
    mesh.vertices_image->DrawImage(data.patch.get(), data.grid_origin.x, data.grid_origin.y, source, colour, draw_mode);
  }
}

void DrawingByMesh::copy_darkening(int dst, int src) {
  MeshDarkening& to = m_meshes[dst];
  const MeshDarkening& from = m_meshes[src];
  // The new mark makes the next draw of the target copy the pixels to its vertices. The patches'
  // own marks are not touched; they stay tied to the mesh they were drawn into.
  to.changed_at = m_counter;
  if (!to.vertices_image || !from.vertices_image ||
      to.vertices_image->Width() != from.vertices_image->Width() ||
      to.vertices_image->Height() != from.vertices_image->Height()) {
    expect_failed("image_size(*darkening_dst.vertices_image) == image_size(*darkening_src.vertices_image)");
    return;
  }
  to.vertices_image->SetBits(from.vertices_image->GetBits(), from.vertices_image->Width(),
                             from.vertices_image->Height(), false);
}

void DrawingByMesh::draw(Gleam::Graphics& g, int index) {
  MeshDarkening& darkening = m_meshes[index];
  lib::GridMesh& grid = darkening.image_regular_triangles;
  // The vertex colours are rewritten only after a change. On a size mismatch applied_at keeps its
  // old value, so the next draw checks and reports again.
  if (darkening.applied_at != darkening.changed_at) {
    const bool sizes_agree = darkening.vertices_image &&
                             grid.points_by_x() == darkening.vertices_image->Width() &&
                             grid.points_by_y() == darkening.vertices_image->Height();
    if (!sizes_agree) {
      expect_failed(
          "darkening.image_regular_triangles.points_by_x() == darkening.vertices_image->GetWidth() && "
          "darkening.image_regular_triangles.points_by_y() == darkening.vertices_image->GetHeight()");
    } else {
      const uint32_t* bits = darkening.vertices_image->GetBits();
      for (int j = 0; j < grid.points_by_y(); ++j) {
        for (int i = 0; i < grid.points_by_x(); ++i) {
          grid.set_point_color(i, j, bits[static_cast<size_t>(j) * static_cast<size_t>(grid.points_by_x()) +
                                          static_cast<size_t>(i)]);
        }
      }
      darkening.applied_at = darkening.changed_at;
    }
  }
  if (m_warn_unsupported) {
    const Gleam::GraphicsHost* host = Gleam::GetGraphicsHost();
    if (!host || !host->Is3DAccelerated()) expect_failed("DrawTrianglesTex в software draw_mode игнорирует");
    if (!dynamic_cast<Gleam::DDImage*>(g.destImage)) expect_failed("MemoryImage::DrawTrianglesTex draw_mode игнорирует");
  }
  if (grid.triangles_count() > 0) {
    // The draw mode belongs to the graphics object that other drawing shares, so the previous one
    // is put back afterwards.
    const int previous = g.GetDrawMode();
    g.SetDrawMode(2);
    g.DrawTexturedTriangles(m_texture.get(), grid.vertices(), grid.triangles_count());
    g.SetDrawMode(previous);
  }
  prune_cache();
  // Lights drawn from here on carry a new mark, which is how patches left out of the next round
  // become stale.
  ++m_counter;
}

// A patch goes only when neither mesh used it at its own latest change. With mesh 0 changed at 7
// and mesh 1 at 6, a patch used at 5 and -1 is erased, while one used at 7 and -1 stays. In a
// scene where nothing is redrawn the marks keep matching and the patches stay.
void DrawingByMesh::prune_cache() {
  for (auto& [path, by_position] : m_cache) {
    std::erase_if(by_position, [this](const auto& entry) {
      return entry.second.used_at[0] != m_meshes[0].changed_at && entry.second.used_at[1] != m_meshes[1].changed_at;
    });
  }
}

}  // namespace varok::game::gui
