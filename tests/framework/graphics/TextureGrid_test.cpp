/*
 * Checks how a picture is cut into power-of-two textures, filled, read back and drawn, first
 * against a recording fake and then against a real OpenGL device. The fake device hands out
 * textures backed by plain memory and logs calls as strings and draws as vertex copies, so a test
 * uploads through the grid and then inspects texels, counts or corners. Grids hang on their image
 * and hold the textures, so a test drops the grid before it asks whether the device still has live
 * textures. Limits and supported formats are process globals that the layout and upload code read,
 * so they have to be set before the grid is laid out.
 */
#include "framework/graphics/TextureGrid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ScreenVertex.h"
#include "framework/graphics/TriangleVertex.h"
#include "platform/D3D8.h"
#include "platform/Window.h"
#include "support/ScopedEnv.h"

using Gleam::ChoosePieceSize;
using Gleam::ColourToTexel;
using Gleam::MemoryImage;
using Gleam::PieceSizeFor;
using Gleam::Rect;
using Gleam::ScreenVertex;
using Gleam::TexelToColour;
using Gleam::TextureGrid;
using Gleam::TextureLimits;
using Gleam::TextureRect;
using platform::D3DResult;

namespace {

// A device that keeps textures in memory and writes down every call the grid makes, so that the
// layout, upload and drawing rules can be checked without OpenGL.
class RecordingDevice;

// Enters itself in the device's live sets when constructed and leaves them when destroyed, which
// is how the tests see a leaked or released texture.
class FakeTexture : public platform::Direct3DTexture8 {
 public:
  // Untouched texels read 0xCD bytes; rows carry 8 bytes of padding so that a copy that ignores
  // the pitch shows.
  static constexpr uint8_t kUntouched = 0xCD;

  FakeTexture(RecordingDevice& owner, int w, int h, uint32_t fmt);

  // The level is ignored because CreateTexture expects exactly one level.
  D3DResult GetLevelDesc(uint32_t, platform::D3DTextureDesc* desc) override {
    desc->format = format;
    desc->width = static_cast<uint32_t>(width);
    desc->height = static_cast<uint32_t>(height);
    return platform::D3D_OK;
  }
  // The rectangle is ignored too: the caller always gets the whole texture, with bits pointing at
  // texel (0, 0).
  D3DResult LockRect(uint32_t level, platform::D3DLockedRect* locked, const platform::D3DRect*,
                     uint32_t flags) override;
  D3DResult UnlockRect(uint32_t) override;

  // Copies only the texel's own bytes into a zeroed word, so on a little-endian machine a 16-bit
  // texel reads as 0x0000nnnn. In a 128-wide 32-bit texture the pitch is 520, so texel (3, 2)
  // starts at byte 2 * 520 + 3 * 4 = 1052. Coordinates are not checked and must lie inside the
  // texture.
  uint32_t Texel(int x, int y) const {
    uint32_t value = 0;
    std::memcpy(&value,
                texels.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch) +
                    static_cast<size_t>(x) * static_cast<size_t>(bytes),
                static_cast<size_t>(bytes));
    return value;
  }
  // Writes straight to memory without a lock, so nothing is added to the device's call log.
  void SetTexel(int x, int y, uint32_t value) {
    std::memcpy(texels.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch) +
                    static_cast<size_t>(x) * static_cast<size_t>(bytes),
                &value, static_cast<size_t>(bytes));
  }

  // Must outlive the texture, whose destructor still writes to the device's sets.
  RecordingDevice& device;
  int id;
  int width;
  int height;
  uint32_t format;
  int bytes;
  // Bytes from one row to the next, padding included; not the same as width * bytes.
  int pitch;
  std::vector<uint8_t> texels;
  // Flags of the latest lock that succeeded; a refused lock leaves the old value.
  uint32_t lastLockFlags = 0;

 protected:
  // Protected so that a texture can't be deleted directly and has to go through its reference
  // count.
  ~FakeTexture() override;
};

class RecordingDevice : public platform::Direct3DDevice8 {
 public:
  // The vertices are copied because the array given to DrawPrimitiveUP belongs to the caller and
  // need not last beyond the call.
  struct Draw {
    uint32_t type = 0;
    uint32_t primitives = 0;
    platform::Direct3DTexture8* texture = nullptr;
    std::vector<ScreenVertex> vertices;
  };

  RecordingDevice() = default;

  // The state calls that no test looks at report success and record nothing; those with an output
  // parameter leave it untouched.
  D3DResult TestCooperativeLevel() override { return platform::D3D_OK; }
  D3DResult GetDeviceCaps(platform::D3DCaps8*) override { return platform::D3D_OK; }
  D3DResult Reset(platform::D3DPresentParameters*) override { return platform::D3D_OK; }
  D3DResult Present(const platform::D3DRect*, const platform::D3DRect*, platform::WindowId, const void*) override {
    return platform::D3D_OK;
  }
  D3DResult BeginScene() override { return platform::D3D_OK; }
  D3DResult EndScene() override { return platform::D3D_OK; }
  D3DResult Clear(uint32_t, const platform::D3DRect*, uint32_t, uint32_t, float, uint32_t) override {
    return platform::D3D_OK;
  }
  D3DResult SetViewport(const platform::D3DViewport8*) override { return platform::D3D_OK; }
  D3DResult GetViewport(platform::D3DViewport8*) override { return platform::D3D_OK; }
  // The text doubles as the key that Count searches by prefix, so its wording has to agree with
  // the strings in the tests.
  D3DResult SetRenderState(uint32_t state, uint32_t value) override {
    calls.push_back("RenderState " + std::to_string(state) + "=" + std::to_string(value));
    return platform::D3D_OK;
  }
  D3DResult GetRenderState(uint32_t, uint32_t*) override { return platform::D3D_OK; }
  D3DResult SetTextureStageState(uint32_t, uint32_t type, uint32_t value) override {
    calls.push_back("StageState " + std::to_string(type) + "=" + std::to_string(value));
    return platform::D3D_OK;
  }
  D3DResult GetTextureStageState(uint32_t, uint32_t, uint32_t*) override { return platform::D3D_OK; }
  // Unbinding gets its own text so that it can be counted apart. The pointer is remembered for the
  // next draw to note, without taking a reference.
  D3DResult SetTexture(uint32_t, platform::Direct3DTexture8* texture) override {
    calls.push_back(texture == nullptr ? "SetTexture null" : "SetTexture");
    boundTexture = texture;
    return platform::D3D_OK;
  }
  D3DResult SetVertexShader(uint32_t) override { return platform::D3D_OK; }
  D3DResult DrawPrimitiveUP(uint32_t type, uint32_t count, const void* data, uint32_t stride) override {
    calls.push_back("Draw " + std::to_string(type) + " " + std::to_string(count));
    Draw draw{type, count, boundTexture, {}};
    // A list takes three vertices per triangle, a strip or fan two more than its triangles: 100
    // list triangles need 300 vertices, a strip of 2 needs 4. A wrong count here would read past
    // the caller's array.
    const size_t vertices = type == platform::D3DPT_TRIANGLELIST ? count * 3 : count + 2;
    // The cast below is only valid if the caller's vertices are laid out as ScreenVertex.
    EXPECT_EQ(stride, sizeof(ScreenVertex));
    const auto* first = static_cast<const ScreenVertex*>(data);
    draw.vertices.assign(first, first + vertices);
    draws.push_back(draw);
    return platform::D3D_OK;
  }
  D3DResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                          uint32_t pool, platform::Direct3DTexture8** out) override {
    // Logged before the refusal below, so a refused request is counted as well.
    calls.push_back("CreateTexture " + std::to_string(width) + "x" + std::to_string(height));
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(usage, 0u);
    EXPECT_EQ(pool, platform::D3DPOOL_MANAGED);
    // Zero refuses, a positive number counts down, and -1 passes both tests and so never runs out.
    if (createsLeft == 0) return platform::D3DERR_OUTOFVIDEOMEMORY;
    if (createsLeft > 0) --createsLeft;
    auto* texture = new FakeTexture(*this, static_cast<int>(width), static_cast<int>(height), format);
    // Plain pointers that stay in the list after a release, so an entry may only be followed while
    // its texture is alive.
    textures.push_back(texture);
    *out = texture;
    return platform::D3D_OK;
  }
  uint32_t GetAvailableTextureMem() override { return 64u << 20; }
  // Fails because the fake rasterises nothing and has no picture to return.
  D3DResult ReadBackBuffer(std::vector<uint32_t>&, int&, int&) override { return platform::D3DERR_INVALIDCALL; }

  // Counts the calls that begin with the prefix. "Lock" therefore doesn't count "Unlock", but
  // "SetTexture" would also count "SetTexture null".
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  std::vector<std::string> calls;
  std::vector<Draw> draws;
  // Every texture made, in order; those released are taken out of `live`.
  std::vector<FakeTexture*> textures;
  std::set<FakeTexture*> live;
  // Numbers that are never reused, unlike addresses: a new texture can take a freed one's address.
  std::set<int> liveIds;
  int nextId = 0;
  platform::Direct3DTexture8* boundTexture = nullptr;
  // Textures the device still makes before it refuses; -1 for no end.
  int createsLeft = -1;
  D3DResult lockResult = platform::D3D_OK;
  // Locks taken minus locks given back; zero once each successful lock has had its unlock.
  int locked = 0;

 protected:
  // Lives on the stack of the tests; the reference count is never dropped to zero.
  ~RecordingDevice() override = default;
};

// The id is taken from the device's running counter, and bytes from the format; both pitch and the
// buffer size in the body depend on these members being set first.
FakeTexture::FakeTexture(RecordingDevice& owner, int w, int h, uint32_t fmt)
    : device(owner), id(owner.nextId++), width(w), height(h), format(fmt), bytes(platform::d3d_format_bytes(fmt)) {
  pitch = width * bytes + 8;
  // Filled with the marker byte so that a test can tell texels the upload never wrote from those
  // it set.
  texels.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), kUntouched);
  device.live.insert(this);
  device.liveIds.insert(id);
}

FakeTexture::~FakeTexture() {
  device.live.erase(this);
  device.liveIds.erase(id);
}

D3DResult FakeTexture::LockRect(uint32_t level, platform::D3DLockedRect* locked, const platform::D3DRect*,
                                uint32_t flags) {
  device.calls.push_back("Lock");
  EXPECT_EQ(level, 0u);
  // A refused lock returns before the count goes up, so it needs no matching unlock.
  if (platform::D3DFailed(device.lockResult)) return device.lockResult;
  lastLockFlags = flags;
  ++device.locked;
  locked->pitch = pitch;
  locked->bits = texels.data();
  return platform::D3D_OK;
}

D3DResult FakeTexture::UnlockRect(uint32_t) {
  device.calls.push_back("Unlock");
  --device.locked;
  return platform::D3D_OK;
}

// The device's destructor is protected, as with every reference-counted device object.
struct StackDevice : RecordingDevice {
  // Made public again so that the fixture can hold a device as an ordinary member.
  ~StackDevice() override = default;
};

// The texture limits and formats are the process's; every test starts from a device with limits
// 2..2048 and a large aspect, and puts the previous values back.
class TextureGridTest : public testing::Test {
 protected:
  // Saves before it overwrites. An aspect of 65536 can't take effect here, as the most extreme
  // piece, 2048 by 2, has a ratio of 1024.
  void SetUp() override {
    savedLimits = Gleam::gTextureLimits;
    savedFormats = Gleam::gSupportedTextureFormats;
    Gleam::gTextureLimits = TextureLimits{2, 2, 2048, 2048, 65536};
    Gleam::gSupportedTextureFormats =
        Gleam::TextureFormatA8R8G8B8 | Gleam::TextureFormatA4R4G4B4 | Gleam::TextureFormatR5G6B5;
  }
  void TearDown() override {
    Gleam::gTextureLimits = savedLimits;
    Gleam::gSupportedTextureFormats = savedFormats;
  }

  // An image without application whose pixels come from the position, so that every texel shows
  // where it came from.
  static std::unique_ptr<MemoryImage> Pattern(int width, int height, uint32_t alpha = 0xFF, uint32_t flags = 0) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Pixel (3, 2) with full alpha is 0xFF03022F: red 3, green 2 and blue 3 * 7 + 2 * 13 = 47.
        // Each channel keeps the low eight bits, so the pattern starts again after 256 pixels in
        // either direction.
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            alpha << 24 | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
            static_cast<uint32_t>((x * 7 + y * 13) & 0xFF);
      }
    }
    auto image = std::make_unique<MemoryImage>(nullptr);
    image->flags = flags;
    image->SetBits(pixels.data(), width, height, true);
    return image;
  }

  // The grid is the image's, as the device would make it; deleting it releases the textures.
  static TextureGrid& GridOf(MemoryImage& image) {
    // Made on first use; later calls for the same image return the same grid until DropGrid.
    if (image.textureData == nullptr) image.textureData = new TextureGrid;
    return *image.textureData;
  }
  static void DropGrid(MemoryImage& image) {
    delete image.textureData;
    // Cleared so that the image doesn't keep a dangling grid and the next GridOf makes a fresh
    // one.
    image.textureData = nullptr;
  }

  // GoogleTest builds a new fixture for each test, so the call log, ids and texture lists start
  // empty.
  StackDevice device;
  TextureLimits savedLimits;
  uint32_t savedFormats = 0;
};

// A length in pixels and the piece size expected for it.
struct PieceSizeCase {
  int n;
  int size;
};

TEST(TextureGridPieceSize, TableEntries) {
  // Rounding up is taken while the waste is small: 200 gives 256 and wastes 56. For 300 it would
  // waste 212, so the size drops to 256 and 44 pixels go into a further piece. 640 gives 512,
  // since the remaining 128 is itself a power of two.
  const PieceSizeCase cases[] = {{0, 1},       {1, 1},     {3, 4},       {33, 64},     {64, 64},
                                 {100, 128},   {200, 256}, {300, 256},   {400, 128},   {500, 512},
                                 {600, 64},    {640, 512}, {768, 512},   {800, 256},   {1000, 1024},
                                 {1024, 1024}, {1100, 64}, {1280, 1024}, {2000, 2048}, {2047, 2048}};
  for (const PieceSizeCase& c : cases) EXPECT_EQ(PieceSizeFor(c.n), c.size) << c.n;
}

// Holds the rule behind the table for each length from 1 to 2047, so a changed entry has to
// satisfy it even if it isn't among the samples above.
TEST(TextureGridPieceSize, EveryEntryIsAPowerOfTwoThatWastesLittleOrSplitsEvenly) {
  for (int n = 1; n < 2048; ++n) {
    const int size = PieceSizeFor(n);
    ASSERT_EQ(size & (size - 1), 0) << n;
    if (size >= n) {
      // A single piece that covers the length may leave at most 64 texels unused.
      EXPECT_LE(size - n, 64) << n;
    } else {
      // Splitting into pieces under 64 would cost too many textures and draws, so that is the
      // lower bound.
      EXPECT_GE(size, 64) << n;
      const int rest = n % size;
      // The remainder must be short or fill a texture exactly. Zero passes as well: 600 leaves 24
      // with pieces of 64, and 768 leaves 256 with pieces of 512.
      EXPECT_TRUE(rest < 64 || (rest & (rest - 1)) == 0) << n;
    }
  }
}

// Width and height are the inputs, the out fields what ChoosePieceSize must leave in their place.
struct ChooseCase {
  const char* name;
  TextureLimits limits;
  int width;
  int height;
  bool edge;
  uint32_t flags;
  int outWidth;
  int outHeight;
};

// Covers the order in which the rules win. The fixed-64 flag beats rounding up, and limits apply
// to the size found: 3 rounds to 4 and is then raised to 16 by 8. With an aspect of 8, 1024 by 4
// has its short side doubled from 4 until it reaches 1024 / 8 = 128.
TEST_F(TextureGridTest, ChoosePieceSizeFollowsLimitsFlagsAndAspect) {
  const TextureLimits wide{2, 2, 2048, 2048, 65536};
  const ChooseCase cases[] = {
      {"table", wide, 800, 600, false, 0, 256, 64},
      {"edge rounds up", wide, 600, 33, true, 0, 1024, 64},
      {"minsubdivide rounds up", wide, 800, 600, false, MemoryImage::FlagMinSubdivide, 1024, 1024},
      {"fixed 64", wide, 800, 3, true, MemoryImage::FlagPieces64, 64, 64},
      {"maximum reached", wide, 3000, 2048, false, 0, 2048, 2048},
      {"minimum raises", TextureLimits{16, 8, 2048, 2048, 65536}, 3, 3, true, 0, 16, 8},
      {"aspect doubles the short side", TextureLimits{2, 2, 2048, 2048, 8}, 1024, 4, true, 0, 1024, 128},
      {"aspect doubles the narrow side", TextureLimits{2, 2, 2048, 2048, 2}, 4, 64, true, 0, 32, 64},
      {"device without maximum", TextureLimits{64, 64, 64, 64, 1}, 1000, 10, true, 0, 64, 64},
  };
  for (const ChooseCase& c : cases) {
    Gleam::gTextureLimits = c.limits;
    // Copies, because ChoosePieceSize takes both by reference and overwrites them.
    int w = c.width;
    int h = c.height;
    ChoosePieceSize(w, h, c.edge, c.flags);
    EXPECT_EQ(w, c.outWidth) << c.name;
    EXPECT_EQ(h, c.outHeight) << c.name;
  }
}

struct Size {
  int w;
  int h;
};

// The step is the size of an inner piece and the spacing of the pieces; the last column, last row
// and their shared corner may use smaller textures. maxU and maxV are the picture's size measured
// in steps.
struct LayoutCase {
  const char* name;
  TextureLimits limits;
  int width;
  int height;
  uint32_t flags;
  Size step;
  int columns;
  int rows;
  Size lastColumn;
  Size lastRow;
  Size corner;
  float maxU;
  float maxV;
};

// For 800 by 600 the step is 256 by 64. 800 / 256 = 3.125 gives four columns, the last holding 32
// pixels; 600 / 64 = 9.375 gives ten rows, the last holding 24, rounded up to 32. With the
// fixed-64 flag the remainder is not shrunk: 130 leaves 2 pixels in a full 64-wide piece.
TEST_F(TextureGridTest, LayoutsOfTypicalPictures) {
  const TextureLimits wide{2, 2, 2048, 2048, 65536};
  const TextureLimits fixed64{64, 64, 64, 64, 1};
  const LayoutCase cases[] = {
      {"1024x768", wide, 1024, 768, 0, {1024, 512}, 1, 2, {1024, 512}, {1024, 256}, {1024, 256}, 1.0f, 1.5f},
      {"800x600", wide, 800, 600, 0, {256, 64}, 4, 10, {32, 64}, {256, 32}, {32, 32}, 3.125f, 9.375f},
      {"640x480", wide, 640, 480, 0, {512, 512}, 2, 1, {128, 512}, {512, 512}, {128, 512}, 1.25f, 0.9375f},
      {"800x600 minsubdivide",
       wide,
       800,
       600,
       MemoryImage::FlagMinSubdivide,
       {1024, 1024},
       1,
       1,
       {1024, 1024},
       {1024, 1024},
       {1024, 1024},
       0.78125f,
       0.5859375f},
      {"100x100", wide, 100, 100, 0, {128, 128}, 1, 1, {128, 128}, {128, 128}, {128, 128}, 0.78125f, 0.78125f},
      {"no maximum reported", fixed64, 100, 70, 0, {64, 64}, 2, 2, {64, 64}, {64, 64}, {64, 64}, 1.5625f, 1.09375f},
      {"fixed 64 flag",
       wide,
       130,
       64,
       MemoryImage::FlagPieces64,
       {64, 64},
       3,
       1,
       {64, 64},
       {64, 64},
       {64, 64},
       2.03125f,
       1.0f},
  };
  for (const LayoutCase& c : cases) {
    Gleam::gTextureLimits = c.limits;
    MemoryImage image(nullptr);
    image.CreateBlank(c.width, c.height);
    image.flags = c.flags;
    TextureGrid grid;
    grid.LayOutPieces(&image);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(grid.pieceWidth, c.step.w);
    EXPECT_EQ(grid.pieceHeight, c.step.h);
    // These stop the test on a mismatch, because the loops below index the pieces by the expected
    // counts.
    ASSERT_EQ(grid.pieceColumns, c.columns);
    ASSERT_EQ(grid.pieceRows, c.rows);
    ASSERT_EQ(grid.pieces.size(), static_cast<size_t>(c.columns * c.rows));
    EXPECT_FLOAT_EQ(grid.maxU, c.maxU);
    EXPECT_FLOAT_EQ(grid.maxV, c.maxV);
    for (int row = 0; row < c.rows; ++row) {
      for (int column = 0; column < c.columns; ++column) {
        // Pieces are stored row by row, from the left.
        const Gleam::TexturePiece& piece = grid.pieces[static_cast<size_t>(row * c.columns + column)];
        const bool lastColumn = column == c.columns - 1;
        const bool lastRow = row == c.rows - 1;
        // The corner is tested first because it is in both the last row and the last column. With
        // a single row each piece counts as last row, so for 640 by 480 the left piece is checked
        // against lastRow, not step.
        const Size want = lastColumn && lastRow ? c.corner : lastRow ? c.lastRow : lastColumn ? c.lastColumn : c.step;
        EXPECT_EQ(piece.width, want.w) << row << "," << column;
        EXPECT_EQ(piece.height, want.h) << row << "," << column;
        // Laying out only plans the sizes; textures are made by the upload.
        EXPECT_EQ(piece.texture, nullptr);
      }
    }
  }
}

// A start point and wanted span, then the span that fits in the piece found there and its texture
// coordinates.
struct PieceAtCase {
  int x;
  int y;
  int w;
  int h;
  int outW;
  int outH;
  TextureRect part;
};

// From (300, 70) the piece is column 1, row 1, which starts at (256, 64). The offset is (44, 6),
// so 256 - 44 = 212 by 64 - 6 = 58 pixels are left, and the coordinates run from 44/256 and 6/64
// to 1.
TEST_F(TextureGridTest, PieceAtCutsTheSpanToOnePiece) {
  MemoryImage image(nullptr);
  image.CreateBlank(800, 600);
  TextureGrid grid;
  grid.LayOutPieces(&image);
  const PieceAtCase cases[] = {
      {0, 0, 800, 600, 256, 64, {0, 0, 1, 1}},
      {300, 70, 600, 600, 212, 58, {44.0f / 256, 6.0f / 64, 1, 1}},
      {10, 5, 20, 4, 20, 4, {10.0f / 256, 5.0f / 64, 30.0f / 256, 9.0f / 64}},
      // The last column's texture is 32 wide, the last row's 32 high.
      {770, 580, 30, 20, 30, 20, {2.0f / 32, 4.0f / 32, 1, 24.0f / 32}},
  };
  for (const PieceAtCase& c : cases) {
    // The span goes in as wanted and comes back cut, so the case's values are copied first.
    int w = c.w;
    int h = c.h;
    TextureRect part;
    grid.PieceAt(c.x, c.y, w, h, part);
    EXPECT_EQ(w, c.outW) << c.x << "," << c.y;
    EXPECT_EQ(h, c.outH) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(part.left, c.part.left);
    EXPECT_FLOAT_EQ(part.top, c.part.top);
    EXPECT_FLOAT_EQ(part.right, c.part.right);
    EXPECT_FLOAT_EQ(part.bottom, c.part.bottom);
  }
}

// The alpha given to all pixels, the image flags and the device's formats, then the format
// expected in the grid's terms and in Direct3D's.
struct FormatCase {
  const char* name;
  uint32_t alpha;
  uint32_t flags;
  uint32_t supported;
  uint32_t format;
  uint32_t d3dFormat;
};

// An opaque picture takes 565 unless a flag asks otherwise, and one with alpha takes 8888. The
// 4444 flag wins over the 8888 flag, even for opaque pixels. A choice the device doesn't support
// falls back to 8888.
TEST_F(TextureGridTest, FormatFollowsAlphaFlagsAndSupport) {
  constexpr uint32_t all = Gleam::TextureFormatA8R8G8B8 | Gleam::TextureFormatA4R4G4B4 | Gleam::TextureFormatR5G6B5;
  constexpr uint32_t a4 = MemoryImage::FlagA4R4G4B4;
  constexpr uint32_t a8 = MemoryImage::FlagA8R8G8B8;
  const FormatCase cases[] = {
      {"opaque", 0xFF, 0, all, Gleam::TextureFormatR5G6B5, platform::D3DFMT_R5G6B5},
      {"opaque kept 32-bit", 0xFF, a8, all, Gleam::TextureFormatA8R8G8B8, platform::D3DFMT_A8R8G8B8},
      {"opaque, a4r4g4b4 and a8r8g8b8", 0xFF, a4 | a8, all, Gleam::TextureFormatA4R4G4B4, platform::D3DFMT_A4R4G4B4},
      {"opaque without 565", 0xFF, 0, Gleam::TextureFormatA8R8G8B8, Gleam::TextureFormatA8R8G8B8,
       platform::D3DFMT_A8R8G8B8},
      {"partial alpha", 0x80, 0, all, Gleam::TextureFormatA8R8G8B8, platform::D3DFMT_A8R8G8B8},
      {"partial alpha, a4r4g4b4", 0x80, a4, all, Gleam::TextureFormatA4R4G4B4, platform::D3DFMT_A4R4G4B4},
      {"transparent, a4r4g4b4", 0x00, a4, all, Gleam::TextureFormatA4R4G4B4, platform::D3DFMT_A4R4G4B4},
      {"a4r4g4b4 unsupported", 0x80, a4, Gleam::TextureFormatA8R8G8B8 | Gleam::TextureFormatR5G6B5,
       Gleam::TextureFormatA8R8G8B8, platform::D3DFMT_A8R8G8B8},
  };
  for (const FormatCase& c : cases) {
    Gleam::gSupportedTextureFormats = c.supported;
    auto image = Pattern(8, 8, c.alpha, c.flags);
    TextureGrid& grid = GridOf(*image);
    grid.Upload(image.get(), &device);
    EXPECT_EQ(grid.format, c.format) << c.name;
    ASSERT_FALSE(device.textures.empty());
    // Read before DropGrid, while the latest texture still exists.
    EXPECT_EQ(device.textures.back()->format, c.d3dFormat) << c.name;
    EXPECT_EQ(Gleam::TextureFormatToD3D(c.format), c.d3dFormat) << c.name;
    DropGrid(*image);
  }
  EXPECT_TRUE(device.live.empty());
}

// A colour, its 16-bit texel in each format, and the colour that texel expands to.
struct ConversionCase {
  uint32_t colour;
  uint32_t texel4444;
  uint32_t back4444;
  uint32_t texel565;
  uint32_t back565;
};

// 0x8FF0400F keeps the top four bits of each channel as 0x8F40 and comes back as 0x80F04000. In
// 565 red 0xF0 becomes 30, green 0x40 becomes 16 and blue 0x0F becomes 1, packed as 0xF201. Lost
// bits return as zeros, so white comes back as 0xFFF8FCF8, and 565 always returns full alpha.
TEST(TextureGridConversion, SixteenBitTexelsKeepTheTopBits) {
  const ConversionCase cases[] = {
      {0x00000000, 0x0000, 0x00000000, 0x0000, 0xFF000000}, {0xFFFFFFFF, 0xFFFF, 0xF0F0F0F0, 0xFFFF, 0xFFF8FCF8},
      {0x8FF0400F, 0x8F40, 0x80F04000, 0xF201, 0xFFF04008}, {0x12345678, 0x1357, 0x10305070, 0x32AF, 0xFF305478},
      {0xFF0000FF, 0xF00F, 0xF00000F0, 0x001F, 0xFF0000F8}, {0x7F00FF00, 0x70F0, 0x7000F000, 0x07E0, 0xFF00FC00},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(ColourToTexel(c.colour, Gleam::TextureFormatA4R4G4B4), c.texel4444) << std::hex << c.colour;
    EXPECT_EQ(TexelToColour(c.texel4444, Gleam::TextureFormatA4R4G4B4), c.back4444) << std::hex << c.colour;
    EXPECT_EQ(ColourToTexel(c.colour, Gleam::TextureFormatR5G6B5), c.texel565) << std::hex << c.colour;
    EXPECT_EQ(TexelToColour(c.texel565, Gleam::TextureFormatR5G6B5), c.back565) << std::hex << c.colour;
    EXPECT_EQ(ColourToTexel(c.colour, Gleam::TextureFormatA8R8G8B8), c.colour);
    EXPECT_EQ(TexelToColour(c.colour, Gleam::TextureFormatA8R8G8B8), c.colour);
  }
}

// The bits that survive the format are in keep; fill is what the read-back sets by itself, the
// full alpha of 565.
struct RoundTripCase {
  const char* name;
  uint32_t alpha;
  uint32_t flags;
  uint32_t keep;
  uint32_t fill;
};

TEST_F(TextureGridTest, DroppedPixelsComeBackFromTheTextures) {
  const RoundTripCase cases[] = {
      {"8888", 0x80, 0, 0xFFFFFFFF, 0},
      {"4444", 0x80, MemoryImage::FlagA4R4G4B4, 0xF0F0F0F0, 0},
      {"565", 0xFF, 0, 0x00F8FCF8, 0xFF000000},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 300 x 200 spreads over several pieces with edge pieces of their own sizes.
    auto image = Pattern(300, 200, c.alpha, c.flags);
    // A copy, since the image's own pixels are thrown away below.
    const std::vector<uint32_t> original(image->bits.get(), image->bits.get() + 300 * 200);
    TextureGrid& grid = GridOf(*image);
    grid.Upload(image.get(), &device);
    ASSERT_GT(grid.pieces.size(), 1u);
    // With no pixels left, GetBits has to fetch them from the textures.
    image->bits.reset();
    const uint32_t* back = image->GetBits();
    for (size_t i = 0; i < original.size(); ++i) {
      ASSERT_EQ(back[i], (original[i] & c.keep) | c.fill) << i;
    }
    // One word past the last pixel holds a sentinel, which the read-back must put in place as
    // well; it lies at index 60000 here.
    EXPECT_EQ(back[original.size()], MemoryImage::kSentinel);
    EXPECT_EQ(device.locked, 0);
    DropGrid(*image);
  }
}

// The texel 0x8F40 must expand to 0x80F04000: each four-bit field moves to the top of its byte and
// the low half stays zero.
TEST_F(TextureGridTest, ReadBackOfA4R4G4B4TexelShiftsEachField) {
  MemoryImage image(nullptr);
  const uint32_t pixel = 0x80F04000;
  image.SetBits(&pixel, 1, 1, true);
  image.flags = MemoryImage::FlagA4R4G4B4;
  TextureGrid& grid = GridOf(image);
  grid.Upload(&image, &device);
  ASSERT_EQ(grid.format, Gleam::TextureFormatA4R4G4B4);
  device.textures[0]->SetTexel(0, 0, 0x8F40);
  image.bits.reset();
  Gleam::D3DInterface d3d;
  // Goes through the interface instead of GetBits so that success itself can be checked.
  ASSERT_TRUE(d3d.ReadBackImageBits(&image));
  EXPECT_EQ(image.bits[0], 0x80F04000u);
  // The read-back made the latest lock, so these are its flags and not the upload's.
  EXPECT_EQ(device.textures[0]->lastLockFlags, platform::D3DLOCK_READONLY);
  DropGrid(image);
}

TEST_F(TextureGridTest, StaleTexturesAreNotReadBack) {
  auto image = Pattern(20, 10);
  TextureGrid& grid = GridOf(*image);
  grid.Upload(image.get(), &device);
  image->bits.reset();
  // The pixels changed after the upload: the textures no longer show them.
  image->MarkBitsChanged();
  // The image's change count has moved on from the one the grid noted at upload, and that mismatch
  // makes the grid refuse.
  EXPECT_FALSE(grid.ReadBack(image.get()));
  const uint32_t* pixels = image->GetBits();
  // With neither pixels nor usable textures, GetBits returns a blank 20 by 10 picture.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(pixels[i], 0u) << i;
  DropGrid(*image);
}

// One extra column and row are copied past the picture, so that filtering at its border blends
// with the same colour and not with leftover texture memory. The 8888 flag is needed to compare
// texels with pixels directly, as an opaque picture would otherwise be stored in 565.
TEST_F(TextureGridTest, EdgeTexelsRepeatTheLastColumnAndRow) {
  auto image = Pattern(100, 100, 0xFF, MemoryImage::FlagA8R8G8B8);
  TextureGrid& grid = GridOf(*image);
  grid.Upload(image.get(), &device);
  ASSERT_EQ(device.textures.size(), 1u);
  const FakeTexture& texture = *device.textures[0];
  ASSERT_EQ(texture.width, 128);
  ASSERT_EQ(texture.height, 128);
  const uint32_t* pixels = image->GetBits();
  for (int y = 0; y < 100; ++y) {
    EXPECT_EQ(texture.Texel(99, y), pixels[y * 100 + 99]) << y;
    EXPECT_EQ(texture.Texel(100, y), pixels[y * 100 + 99]) << y;
    // The border is one texel wide; the next column still holds the marker.
    EXPECT_EQ(texture.Texel(101, y), 0xCDCDCDCDu) << y;
  }
  // Runs to 100 inclusive, so the corner texel (100, 100) is covered too.
  for (int x = 0; x < 101; ++x) EXPECT_EQ(texture.Texel(x, 100), texture.Texel(x, 99)) << x;
  EXPECT_EQ(texture.Texel(0, 101), 0xCDCDCDCDu);
  DropGrid(*image);
}

// The picture has 64 pixels and so at most 64 colours, which lets the palette hold them without
// loss. The upload has to look up colours through the table and must not expand the image back
// into full pixels.
TEST_F(TextureGridTest, PaletteImagesUploadTheirPaletteAndKeepIt) {
  auto image = Pattern(16, 4, 0xFF, MemoryImage::FlagA8R8G8B8);
  const std::vector<uint32_t> original(image->bits.get(), image->bits.get() + 64);
  ASSERT_TRUE(image->ReduceToPalette());
  TextureGrid& grid = GridOf(*image);
  grid.Upload(image.get(), &device);
  EXPECT_TRUE(image->colourTable);
  EXPECT_FALSE(image->bits);
  const FakeTexture& texture = *device.textures[0];
  for (int i = 0; i < 64; ++i) EXPECT_EQ(texture.Texel(i % 16, i / 16), original[static_cast<size_t>(i)]) << i;
  DropGrid(*image);
}

// The total counts texels only, 972800 bytes here; the row padding of the fake isn't part of it.
TEST_F(TextureGridTest, TextureMemoryCountsEveryPiece) {
  auto image = Pattern(800, 600);
  TextureGrid& grid = GridOf(*image);
  grid.Upload(image.get(), &device);
  ASSERT_EQ(grid.format, Gleam::TextureFormatR5G6B5);
  // 27 pieces of 256 x 64, 9 of 32 x 64, 3 of 256 x 32 and the 32 x 32 corner, two bytes each.
  EXPECT_EQ(grid.textureBytes, (27u * 256 * 64 + 9u * 32 * 64 + 3u * 256 * 32 + 32u * 32) * 2);
  EXPECT_EQ(device.textures.size(), 40u);
  DropGrid(*image);
  EXPECT_TRUE(device.live.empty());
}

// Three calls in turn: the first makes the textures, the second finds nothing new, and the third
// refills them after a pixel has changed.
TEST_F(TextureGridTest, ChangedPixelsRefillTheSameTextures) {
  auto image = Pattern(300, 100, 0xFF, MemoryImage::FlagA8R8G8B8);
  TextureGrid& grid = GridOf(*image);
  grid.UploadIfChanged(image.get(), &device);
  const size_t made = device.textures.size();
  const std::vector<FakeTexture*> first = device.textures;

  device.calls.clear();
  grid.UploadIfChanged(image.get(), &device);
  EXPECT_TRUE(device.calls.empty()) << "nothing changed, nothing uploaded";

  image->bits[0] = 0xFF123456;
  // Writing to the pixels directly isn't noticed; raising the change count is what tells the grid.
  image->MarkBitsChanged();
  grid.UploadIfChanged(image.get(), &device);
  EXPECT_EQ(device.Count("CreateTexture"), 0);
  // One pixel changed, yet each piece is locked again: a refill covers the whole picture.
  EXPECT_EQ(device.Count("Lock"), static_cast<int>(made));
  EXPECT_EQ(device.textures, first);
  EXPECT_EQ(first[0]->Texel(0, 0), 0xFF123456u);
  // The grid has caught up with the image, so another call would do nothing.
  EXPECT_EQ(grid.changeCount, image->changeCount);
  DropGrid(*image);
}

// The change is a plain function pointer, which the lambdas convert to because they capture
// nothing.
struct RebuildCase {
  const char* name;
  void (*change)(MemoryImage&);
};

// These changes alter the layout or the texel format, so the old textures can't be refilled and
// have to be released.
TEST_F(TextureGridTest, NewSizeFlagsOrFormatMakeNewTextures) {
  const RebuildCase cases[] = {
      {"size", [](MemoryImage& image) { image.CreateBlank(40, 40); }},
      {"flags", [](MemoryImage& image) { image.flags |= MemoryImage::FlagMinSubdivide; }},
      {"format",
       [](MemoryImage& image) {
         // One translucent pixel is enough to rule out 565, which has no alpha.
         image.bits[5] = 0x80FFFFFF;
         image.MarkBitsChanged();
       }},
  };
  for (const RebuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = Pattern(300, 100, 0xFF, 0);
    TextureGrid& grid = GridOf(*image);
    grid.UploadIfChanged(image.get(), &device);
    const std::set<int> before = device.liveIds;
    c.change(*image);
    device.calls.clear();
    grid.UploadIfChanged(image.get(), &device);
    EXPECT_GT(device.Count("CreateTexture"), 0);
    for (int old : before) EXPECT_EQ(device.liveIds.count(old), 0u);
    EXPECT_EQ(grid.imageWidth, image->Width());
    EXPECT_EQ(grid.flags, image->flags);
    DropGrid(*image);
  }
  EXPECT_TRUE(device.live.empty());
}

// A failed upload leaves the format at none, and that is what makes the next UploadIfChanged try
// again although the pixels are the same.
TEST_F(TextureGridTest, RefusedTextureLeavesNoFormatAndTheNextUploadRetries) {
  auto image = Pattern(800, 600);
  TextureGrid& grid = GridOf(*image);
  device.createsLeft = 5;
  grid.UploadIfChanged(image.get(), &device);
  EXPECT_EQ(grid.format, Gleam::TextureFormatNone);
  // Five succeed, the sixth is refused and the upload stops there instead of asking for the other
  // 34.
  EXPECT_EQ(device.Count("CreateTexture"), 6);
  // Every texture request unbinds stage 0 first.
  EXPECT_EQ(device.Count("SetTexture null"), 6);

  device.createsLeft = -1;
  device.calls.clear();
  grid.UploadIfChanged(image.get(), &device);
  EXPECT_EQ(grid.format, Gleam::TextureFormatR5G6B5);
  EXPECT_EQ(device.Count("CreateTexture"), 40);
  // Only the forty new textures are alive, so the five from the failed attempt were released.
  EXPECT_EQ(device.live.size(), 40u);
  DropGrid(*image);
  EXPECT_TRUE(device.live.empty());
}

// The quads start half a pixel up and left, since Direct3D 8 puts pixel centres on whole
// coordinates: 10 becomes 9.5. The first piece ends at 9.5 + 512 = 521.5, where the second starts,
// and that one ends 128 further at 649.5.
TEST_F(TextureGridTest, DrawRectDrawsOneQuadPerPiece) {
  auto image = Pattern(640, 480);
  TextureGrid& grid = GridOf(*image);
  grid.Upload(image.get(), &device);
  device.draws.clear();
  grid.DrawRect(&device, 10, 20, Rect(0, 0, 640, 480), Gleam::Color(1, 2, 3, 4));
  ASSERT_EQ(device.draws.size(), 2u);
  struct Quad {
    float left, top, right, bottom, uRight, vBottom;
  };
  // The right texture is only 128 wide and filled to its edge, so u reaches 1 there too, while the
  // picture fills 480 of the 512 rows.
  const Quad quads[] = {{9.5f, 19.5f, 521.5f, 499.5f, 1.0f, 480.0f / 512},
                        {521.5f, 19.5f, 649.5f, 499.5f, 1.0f, 480.0f / 512}};
  for (size_t i = 0; i < 2; ++i) {
    const RecordingDevice::Draw& draw = device.draws[i];
    EXPECT_EQ(draw.type, platform::D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draw.primitives, 2u);
    EXPECT_EQ(draw.texture, grid.pieces[i].texture);
    ASSERT_EQ(draw.vertices.size(), 4u);
    // Top-left, top-right, bottom-left, bottom-right.
    EXPECT_FLOAT_EQ(draw.vertices[0].x, quads[i].left);
    EXPECT_FLOAT_EQ(draw.vertices[0].y, quads[i].top);
    EXPECT_FLOAT_EQ(draw.vertices[3].x, quads[i].right);
    EXPECT_FLOAT_EQ(draw.vertices[3].y, quads[i].bottom);
    EXPECT_FLOAT_EQ(draw.vertices[1].u, quads[i].uRight);
    EXPECT_FLOAT_EQ(draw.vertices[2].v, quads[i].vBottom);
    // Colours are packed with alpha on top, so red 1, green 2, blue 3 and alpha 4 give 0x04010203.
    for (const ScreenVertex& v : draw.vertices) EXPECT_EQ(v.diffuse, 0x04010203u);
  }
  device.draws.clear();
  // A source rectangle of no width must draw nothing at all.
  grid.DrawRect(&device, 0, 0, Rect(5, 5, 0, 10), Gleam::Color::White);
  EXPECT_TRUE(device.draws.empty());
  DropGrid(*image);
}

// Left and top are where the first corner must land; the others are derived from it.
struct TransformedCase {
  const char* name;
  bool centred;
  bool clipped;
  uint32_t type;
  float left;
  float top;
};

// The matrix adds 5 to x. Uncentred, the corner is 10 + 5 - 0.5 = 14.5 and 20 - 0.5 = 19.5.
// Centred, half of the 10 by 8 source is taken off instead: 10 - 5 + 5 = 10 and 20 - 4 = 16.
TEST_F(TextureGridTest, TransformedQuadsAreShiftedOrCutToTheClip) {
  auto image = Pattern(100, 100);
  TextureGrid& grid = GridOf(*image);
  grid.Upload(image.get(), &device);
  Gleam::Matrix3 matrix;
  matrix.Translate(5, 0);
  const Rect clip(0, 0, 30, 30);
  const TransformedCase cases[] = {
      // Corners top-left, bottom-left, top-right, bottom-right, half a pixel up and left.
      {"plain", false, false, platform::D3DPT_TRIANGLESTRIP, 14.5f, 19.5f},
      // Turning about the middle: no half-pixel shift.
      {"centred", true, false, platform::D3DPT_TRIANGLESTRIP, 10.0f, 16.0f},
      {"clip inside", false, true, platform::D3DPT_TRIANGLESTRIP, 14.5f, 19.5f},
  };
  for (const TransformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    device.draws.clear();
    // The clip is passed by pointer, and null means no clipping.
    grid.DrawTransformed(&device, matrix, Rect(0, 0, 10, 8), Gleam::Color::White, c.clipped ? &clip : nullptr, 10, 20,
                         c.centred);
    ASSERT_EQ(device.draws.size(), 1u);
    const std::vector<ScreenVertex>& v = device.draws[0].vertices;
    // A quad wholly inside the clip stays a strip; only one that is cut turns into a fan.
    EXPECT_EQ(device.draws[0].type, c.type);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, c.left);
    EXPECT_FLOAT_EQ(v[0].y, c.top);
    EXPECT_FLOAT_EQ(v[1].y, c.top + 8);
    EXPECT_FLOAT_EQ(v[2].x, c.left + 10);
    EXPECT_FLOAT_EQ(v[3].x, c.left + 10);
    EXPECT_FLOAT_EQ(v[3].y, c.top + 8);
    // The texture is 128 by 128, so the far corner of the source is at 10/128 and 8/128.
    EXPECT_FLOAT_EQ(v[3].u, 0.078125f);
    EXPECT_FLOAT_EQ(v[3].v, 0.0625f);
  }

  // Reaching out of the clip: the quad is cut and drawn as a fan inside it.
  device.draws.clear();
  // Uncut, this quad would span 14.5 to 54.5 and 19.5 to 59.5, beyond the clip's 30 on both axes.
  grid.DrawTransformed(&device, matrix, Rect(0, 0, 40, 40), Gleam::Color::White, &clip, 10, 20, false);
  ASSERT_EQ(device.draws.size(), 1u);
  EXPECT_EQ(device.draws[0].type, platform::D3DPT_TRIANGLEFAN);
  for (const ScreenVertex& v : device.draws[0].vertices) {
    EXPECT_GE(v.x, 0);
    EXPECT_LE(v.x, 30);
    EXPECT_LE(v.y, 30);
  }
  DropGrid(*image);
}

// 250 triangles go out as 100, 100 and 50. The offset (3, 4) is added to each position, so (1, 2)
// becomes (4, 6). Texture coordinates cover the picture and not the texture, so they are scaled by
// maxU and maxV, 100/128 here.
TEST_F(TextureGridTest, SinglePieceTrianglesGoInBatchesOfAHundred) {
  auto image = Pattern(100, 100);
  TextureGrid& grid = GridOf(*image);
  grid.Upload(image.get(), &device);
  std::vector<Gleam::TriangleVertex> corners(250 * 3, Gleam::TriangleVertex{1, 2, 0.5f, 1.0f, 0});
  device.draws.clear();
  // The flat array of 750 vertices is viewed as 250 rows of three.
  grid.DrawTriangles(&device, reinterpret_cast<const Gleam::TriangleVertex(*)[3]>(corners.data()), 250, 0xFF00FF00, 3,
                     4, 0, 0, 1, 1);
  ASSERT_EQ(device.draws.size(), 3u);
  EXPECT_EQ(device.draws[0].primitives, 100u);
  EXPECT_EQ(device.draws[1].primitives, 100u);
  EXPECT_EQ(device.draws[2].primitives, 50u);
  const ScreenVertex& v = device.draws[2].vertices[0];
  EXPECT_FLOAT_EQ(v.x, 4);
  EXPECT_FLOAT_EQ(v.y, 6);
  EXPECT_FLOAT_EQ(v.u, 0.5f * grid.maxU);
  EXPECT_FLOAT_EQ(v.v, grid.maxV);
  EXPECT_EQ(v.diffuse, 0xFF00FF00u);
  DropGrid(*image);
}

TEST_F(TextureGridTest, TrianglesAcrossPiecesAreCutToEachPiece) {
  // 640 x 480: two pieces side by side, the right one a 128-wide texture.
  auto image = Pattern(640, 480);
  TextureGrid& grid = GridOf(*image);
  grid.Upload(image.get(), &device);
  // A triangle over the whole width at the top of the picture.
  const Gleam::TriangleVertex triangle[1][3] = {{{0, 0, 0, 0, 0}, {640, 0, 1, 0, 0}, {0, 100, 0, 100.0f / 480, 0}}};
  device.draws.clear();
  grid.DrawTriangles(&device, triangle, 1, 0xFFFFFFFF, 0, 0, 0, 0, 1, 1);
  ASSERT_EQ(device.draws.size(), 2u);
  EXPECT_EQ(device.draws[0].texture, grid.pieces[0].texture);
  EXPECT_EQ(device.draws[1].texture, grid.pieces[1].texture);
  for (const RecordingDevice::Draw& draw : device.draws) {
    // Cutting can leave more than three corners, but the result still goes out as separate
    // triangles.
    EXPECT_EQ(draw.type, platform::D3DPT_TRIANGLELIST);
    for (const ScreenVertex& v : draw.vertices) {
      EXPECT_GE(v.u, 0);
      EXPECT_LE(v.u, 1);
    }
  }
  // The cut runs along x = 512; in the narrow right texture u counts its own 128 texels.
  for (const ScreenVertex& v : device.draws[0].vertices) EXPECT_LE(v.x, 512);
  for (const ScreenVertex& v : device.draws[1].vertices) {
    EXPECT_GE(v.x, 512);
    // At x = 576 the right piece must give u = 64/128 = 0.5.
    EXPECT_NEAR(v.u, (v.x - 512) / 128, 1e-4f);
  }
  DropGrid(*image);
}

// The real device on an off-screen window: the pieces must survive the trip through OpenGL, both
// for reading back and on screen.
class TextureGridDeviceTest : public TextureGridTest {
 protected:
  // Runs once before the suite's first test, so the driver choice is in place before any window is
  // opened here.
  static void SetUpTestSuite() { ::setenv("SDL_VIDEODRIVER", "offscreen", 1); }
  void SetUp() override {
    TextureGridTest::SetUp();
    // The skip returns from SetUp at once, but GoogleTest still calls TearDown, which is why that
    // checks each handle before use.
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
    platform::register_window_class("TextureGridTest", false, &platform::default_window_proc);
    platform::WindowDesc desc;
    desc.class_name = "TextureGridTest";
    desc.client_width = 64;
    desc.client_height = 48;
    window = platform::open_window(desc);
    ASSERT_NE(window, platform::kNoWindowId);
    d3d = platform::Direct3DCreate8(platform::D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    platform::D3DPresentParameters params;
    // The back buffer has the size of the window's client area, so that one pixel of the frame is
    // one pixel of the window.
    params.backBufferWidth = 64;
    params.backBufferHeight = 48;
    params.backBufferFormat = platform::D3DFMT_X8R8G8B8;
    params.swapEffect = platform::D3DSWAPEFFECT_COPY_VSYNC;
    params.deviceWindow = window;
    params.windowed = true;
    if (platform::D3DFailed(d3d->CreateDevice(platform::D3DADAPTER_DEFAULT, platform::D3DDEVTYPE_HAL, window,
                                              platform::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &real))) {
      GTEST_SKIP() << "no OpenGL device";
    }
  }
  void TearDown() override {
    // Taken down in the reverse order of creation: the device, the interface that made it, then
    // the window both relied on.
    if (real != nullptr) real->Release();
    if (d3d != nullptr) d3d->Release();
    if (window != platform::kNoWindowId) platform::close_window(window);
    platform::clear_messages();
    // Last, to put back the limits and formats that the base SetUp saved.
    TextureGridTest::TearDown();
  }

  // The device even where GL rasterises in software, asked for before the window is made.
  testing_support::ScopedEnv forced{"VAROK_FORCE_GL", "1"};
  platform::WindowId window = platform::kNoWindowId;
  platform::Direct3D8* d3d = nullptr;
  platform::Direct3DDevice8* real = nullptr;
};

TEST_F(TextureGridDeviceTest, PiecesReadBackAndDrawAsUploaded) {
  // 40 x 24 with small pieces: several textures, edge pieces of their own sizes.
  Gleam::gTextureLimits = TextureLimits{2, 2, 16, 16, 65536};
  auto translucent = Pattern(40, 24, 0x80, MemoryImage::FlagA4R4G4B4);
  const std::vector<uint32_t> original(translucent->bits.get(), translucent->bits.get() + 40 * 24);
  TextureGrid& grid = GridOf(*translucent);
  grid.Upload(translucent.get(), real);
  ASSERT_EQ(grid.format, Gleam::TextureFormatA4R4G4B4);
  ASSERT_GT(grid.pieces.size(), 1u);
  translucent->bits.reset();
  const uint32_t* back = translucent->GetBits();
  // The 4444 format keeps the top half of each channel, and the mask drops the rest.
  for (size_t i = 0; i < original.size(); ++i) ASSERT_EQ(back[i], original[i] & 0xF0F0F0F0u) << i;
  DropGrid(*translucent);

  auto opaque = Pattern(40, 24, 0xFF, MemoryImage::FlagA8R8G8B8);
  TextureGrid& shown = GridOf(*opaque);
  shown.Upload(opaque.get(), real);
  ASSERT_EQ(shown.format, Gleam::TextureFormatA8R8G8B8);
  ASSERT_EQ(real->BeginScene(), platform::D3D_OK);
  // Black outside the picture lets the last two checks see a quad that is too large or misplaced.
  real->Clear(0, nullptr, platform::D3DCLEAR_TARGET, 0xFF000000, 1, 0);
  real->SetRenderState(platform::D3DRS_ALPHABLENDENABLE, 1);
  // The picture is opaque, so this blend replaces the background completely and leaves the colours
  // exact.
  real->SetRenderState(platform::D3DRS_SRCBLEND, platform::D3DBLEND_SRCALPHA);
  real->SetRenderState(platform::D3DRS_DESTBLEND, platform::D3DBLEND_INVSRCALPHA);
  // Texture times vertex colour; drawn in white, the texels come through unchanged.
  real->SetTextureStageState(0, platform::D3DTSS_COLOROP, platform::D3DTOP_MODULATE);
  real->SetTextureStageState(0, platform::D3DTSS_COLORARG1, platform::D3DTA_TEXTURE);
  real->SetTextureStageState(0, platform::D3DTSS_COLORARG2, platform::D3DTA_DIFFUSE);
  real->SetTextureStageState(0, platform::D3DTSS_ALPHAOP, platform::D3DTOP_MODULATE);
  real->SetTextureStageState(0, platform::D3DTSS_ALPHAARG1, platform::D3DTA_TEXTURE);
  real->SetTextureStageState(0, platform::D3DTSS_ALPHAARG2, platform::D3DTA_DIFFUSE);
  // Without blending between neighbouring texels, each screen pixel must match exactly one picture
  // pixel.
  real->SetTextureStageState(0, platform::D3DTSS_MINFILTER, platform::D3DTEXF_POINT);
  real->SetTextureStageState(0, platform::D3DTSS_MAGFILTER, platform::D3DTEXF_POINT);
  shown.DrawRect(real, 3, 5, Rect(0, 0, 40, 24), Gleam::Color::White);
  ASSERT_EQ(real->EndScene(), platform::D3D_OK);
  std::vector<uint32_t> frame;
  int frameWidth = 0;
  int frameHeight = 0;
  ASSERT_EQ(real->ReadBackBuffer(frame, frameWidth, frameHeight), platform::D3D_OK);
  // The index below uses 64 as the row length, so another width would compare the wrong pixels.
  ASSERT_EQ(frameWidth, 64);
  const uint32_t* pixels = opaque->GetBits();
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Drawn at (3, 5), picture pixel (0, 0) is frame index 5 * 64 + 3 = 323. The mask removes
      // the picture's alpha, as the back buffer format has none.
      ASSERT_EQ(frame[static_cast<size_t>((y + 5) * 64 + x + 3)], pixels[y * 40 + x] & 0xFFFFFF) << x << "," << y;
    }
  }
  // The pixel just above the top left corner, and below it the one just right of the last column,
  // 3 + 39 = 42; both must have stayed black.
  EXPECT_EQ(frame[static_cast<size_t>(4 * 64 + 3)], 0u);
  EXPECT_EQ(frame[static_cast<size_t>(5 * 64 + 43)], 0u);
  DropGrid(*opaque);
}

}  // namespace
