/*
 * Tests the reading and writing of animation files: bodies of several versions, damaged data,
 * whole files, the type names in them, and loading from disk. Small builders put a body together
 * byte by byte, so a test can state exactly what the stream holds; read_back then runs a read_body
 * over it and tells whether the read went well. The demo files in the anim data folder give the
 * other half: they are read, written again, played at chosen times and cut short at many lengths.
 */
#include "src/varok/gleam/a3d/AnimationIo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "logic/LogCapture.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/A3dDescription.h"
#include "src/varok/gleam/a3d/TextureAnimation.h"
#include "src/varok/gleam/a3d/TextureCache.h"
#include "tests/support/DataFolder.h"
#include "tests/support/TempFolder.h"
#include "tests/varok/g/GTestSupport.h"
#include "tests/varok/gleam/a3d/A3dTestSupport.h"

namespace varok::gleam::a3d {
namespace {

using g::test::Bytes;
using g::test::read_back;
using g::test::written;

// Little-endian: u32(0x01020304) gives the bytes 4, 3, 2, 1. f32, str and the bodies below build
// on this order.
Bytes u32(uint32_t v) { return Bytes{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
Bytes f32(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return u32(v);
}
// A string is its length in bytes, then the characters without a closing zero: "t.png" takes 4 + 5
// = 9 bytes.
Bytes str(const std::string& s) { return u32(static_cast<uint32_t>(s.size())) + s; }
// Version word, x, y, z, the two texture coordinates and the colour: 4 + 5 x 4 + 4 = 28 bytes. The
// range test below replaces floats by their offsets in this layout.
Bytes vertex(float x) { return u32(0) + f32(x) + f32(0) + f32(0) + f32(0) + f32(0) + u32(0xffffffff); }
Bytes transformation() {
  return written([](io::OStream& out) { g::TransformationController().write(out); });
}
Bytes transformation_looped(uint32_t loop) {
  return written([loop](io::OStream& out) {
    g::TransformationController c;
    c.set_loop_mode(loop);
    c.write(out);
  });
}
const Bytes no_list = u32(0);
const Bytes empty_mesh = u32(0) + no_list + no_list;
const Bytes morph_v0 = u32(0);
// The version decides which fields exist: the blend mode comes with version 1, the list of further
// texture names with version 2. A field added here must stand where read_body expects it for that
// version.
Bytes material_bytes(int32_t version, int32_t blend) {
  Bytes b = u32(static_cast<uint32_t>(version)) + str("t.png") + f32(0.5f);
  if (version >= 1) b += u32(static_cast<uint32_t>(blend));
  if (version >= 2) b += u32(1) + str("u.png");
  return b + no_list;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string demo(const std::string& name) { return testing_support::RepositoryData() + "/anim/" + name; }

// The animation of a whole file held in memory, header included.
bool read_file_bytes(const Bytes& bytes, Animation& animation) {
  return read_back(bytes, [&](io::IStream& in) {
    in.read_header();
    if (in.ok()) read_body(in, animation);
  });
}

TEST(AnimationIoTest, VersionsOfTheBodies) {
  struct Case {
    const char* what;
    Bytes body;
    int blend;
    size_t names;
  };
  // Version 2 stores a blend mode that the reader sets aside: the 7 in the bytes comes out as 0,
  // while versions 1 and 3 keep theirs. Version 0 has none and gets 0.
  for (const Case& c : {Case{"material 0", material_bytes(0, 0), 0, 0}, Case{"material 1", material_bytes(1, 2), 2, 0},
                        Case{"material 2", material_bytes(2, 7), 0, 1}, Case{"material 3", material_bytes(3, 7), 7, 1}}) {
    Material m;
    EXPECT_TRUE(read_back(c.body, [&](io::IStream& in) { read_body(in, m); })) << c.what;
    EXPECT_EQ(m.blend_mode(), c.blend) << c.what;
    EXPECT_EQ(m.texture_names().size(), c.names) << c.what;
    EXPECT_EQ(m.texture_name(), "t.png");
    EXPECT_EQ(m.alpha(), 0.5f);
  }
  // Object 0: the morph of version 0 is followed by the material, and no discrete part follows.
  Object o;
  // Filled beforehand so that the read has to clear the old state; a fresh object would pass
  // without that.
  o.discrete = true;
  o.morph.targets.resize(2);
  o.morph.add_controller(make_refs<MorphTimeController>());
  const Bytes object0 = u32(0) + empty_mesh + morph_v0 + material_bytes(3, 1) + transformation();
  // The four bytes of "tail" must remain, which shows that the read ends with the transformation
  // and takes nothing for a discrete part.
  EXPECT_TRUE(read_back(object0 + "tail", [&](io::IStream& in) {
    read_body(in, o);
    EXPECT_EQ(in.bytes_left(), 4);
  }));
  EXPECT_EQ(o.material.blend_mode(), 1);
  EXPECT_FALSE(o.discrete);
  EXPECT_TRUE(o.morph.targets.empty() && o.morph.keys.empty() && o.morph.controllers().empty());
  // Animation 0 has no named controllers, whatever follows.
  Animation a;
  // The bytes go on with a count of 1, the name x and a controller, just as version 1 would have
  // them; version 0 must leave them unread.
  const Bytes animation0 = u32(0) + u32(1) + object0 + u32(1) + str("x") + transformation();
  EXPECT_TRUE(read_back(animation0, [&](io::IStream& in) { read_body(in, a); }));
  EXPECT_EQ(a.objects().size(), 1u);
  EXPECT_TRUE(a.named_controllers().empty());
  // The later of two equal names wins.
  const Bytes twice = u32(1) + u32(0) + u32(2) + str("n") + transformation_looped(0) + str("n") +
                      transformation_looped(2);
  EXPECT_TRUE(read_back(twice, [&](io::IStream& in) { read_body(in, a); }));
  ASSERT_EQ(a.named_controllers().size(), 1u);
  EXPECT_EQ(a.named_controllers().at("n").loop_mode(), 2u);
  EXPECT_EQ(a.chunk_time(), -1);
  // A count escaped as 0xFFFFFFFE.
  Mesh mesh;
  // The word 0xFFFFFFFE stands in the place of the count and the real one, 3, follows; the vertex
  // count after the indices is written plainly.
  const Bytes escaped = u32(0) + u32(0xFFFFFFFE) + u32(3) + u32(0) + u32(1) + u32(2) + u32(3) + vertex(1) +
                        vertex(2) + vertex(3);
  EXPECT_TRUE(read_back(escaped, [&](io::IStream& in) { read_body(in, mesh); }));
  EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
  ASSERT_EQ(mesh.vertices.size(), 3u);
  EXPECT_EQ(mesh.vertices[2].x, 3);
}

Bytes morph_bytes(const Bytes& targets, const Bytes& keys, const Bytes& indices) {
  return u32(1) + targets + keys + indices + no_list;
}
Bytes int_keys(std::initializer_list<std::pair<int32_t, float>> keys) {
  // Three leading words come before the count, then a target number and a time for each key.
  Bytes b = u32(static_cast<uint32_t>(-255)) + f32(0) + f32(1) + u32(static_cast<uint32_t>(keys.size()));
  for (const auto& [target, time] : keys) b += u32(static_cast<uint32_t>(target)) + f32(time);
  return b;
}

TEST(AnimationIoTest, RefusesWhatDoesNotExist) {
  // Targets share one index list, so they must have equally many vertices: 2 and 2 is taken, 2 and
  // 1 refused.
  const Bytes two_targets = u32(2) + u32(2) + vertex(0) + vertex(1) + u32(2) + vertex(2) + vertex(3);
  const Bytes uneven_targets = u32(2) + u32(2) + vertex(0) + vertex(1) + u32(1) + vertex(2);
  // With two targets of two vertices, target numbers and indices may be 0 or 1; the bad cases
  // below step just outside that.
  const Bytes good_keys = int_keys({{0, 0}, {1, 1}});
  const Bytes good_indices = u32(3) + u32(0) + u32(1) + u32(1);
  struct Case {
    const char* what;
    Bytes body;
    bool ok;
  };
  // Far more elements than the bytes behind it could hold; the read has to fail on it instead of
  // making room for two billion elements.
  const Bytes huge = u32(0x7FFFFFFF);
  for (const Case& c : {
           Case{"good morph", morph_bytes(two_targets, good_keys, good_indices), true},
           Case{"key of target 2", morph_bytes(two_targets, int_keys({{0, 0}, {2, 1}}), good_indices), false},
           Case{"negative key", morph_bytes(two_targets, int_keys({{-1, 0}}), good_indices), false},
           Case{"index 2 of 2", morph_bytes(two_targets, good_keys, u32(3) + u32(0) + u32(1) + u32(2)), false},
           Case{"uneven targets", morph_bytes(uneven_targets, good_keys, good_indices), false},
           Case{"keys without targets", morph_bytes(u32(0), good_keys, no_list), false},
           Case{"huge target count", morph_bytes(huge, good_keys, good_indices), false},
           Case{"huge vertex count", morph_bytes(u32(1) + huge, good_keys, good_indices), false},
       }) {
    MeshMorph m;
    EXPECT_EQ(read_back(c.body, [&](io::IStream& in) { read_body(in, m); }), c.ok) << c.what;
  }
  for (const Case& c : {
           Case{"mesh index beyond", u32(0) + u32(3) + u32(0) + u32(1) + u32(2) + u32(2) + vertex(0) + vertex(1), false},
           Case{"huge index count", u32(0) + huge + u32(0), false},
           Case{"huge escaped count", u32(0) + u32(0xFFFFFFFE) + huge + u32(0), false},
       }) {
    Mesh m;
    EXPECT_EQ(read_back(c.body, [&](io::IStream& in) { read_body(in, m); }), c.ok) << c.what;
  }
  // A buffer that cannot tell how much it holds: room grows only with what comes.
  std::stringbuf blind(u32(0) + huge + u32(0) + u32(1) + u32(2), std::ios_base::in);
  io::IStream in(&blind);
  in.set_exceptions(0);
  Mesh blind_mesh;
  read_body(in, blind_mesh);
  EXPECT_FALSE(in.ok());
  // Reserving the promised 2147483647 indices of four bytes would take about 8 GiB; the three that
  // came need next to nothing.
  EXPECT_LE(blind_mesh.indices.capacity(), io::blind_reserve_limit);
  for (const Case& c : {Case{"huge object count", u32(1) + huge, false},
                        Case{"huge named count", u32(1) + u32(0) + huge + str("n"), false}}) {
    Animation a;
    EXPECT_EQ(read_back(c.body, [&](io::IStream& in) { read_body(in, a); }), c.ok) << c.what;
  }
}

TEST(AnimationIoTest, DemoFilesRoundTrip) {
  for (const char* name : {"card.a3d", "morph.a3d", "pulse.a3d", "sequence.a3d", "locator.a3d"}) {
    const Bytes bytes = file_bytes(demo(name));
    ASSERT_FALSE(bytes.empty()) << name;
    Animation animation;
    ASSERT_TRUE(read_file_bytes(bytes, animation)) << name;
    // Equal bytes hold only while the demo files are in the version that write_body writes; a new
    // version needs new demo files or another check here.
    const Bytes again = written([&](io::OStream& out) {
      out.write_header();
      write_body(out, animation);
    });
    EXPECT_EQ(again, bytes) << name;
    // A copy writes the same too (its controller lists are in the reverse order: copy twice).
    Animation copy(animation);
    Animation copy2(copy);
    EXPECT_EQ(describe(copy2), describe(animation)) << name;
  }
}

// The expected numbers come from the contents of the demo files, so a changed file needs new
// numbers here.
TEST(AnimationIoTest, DemoAnimationsPlay) {
  Animation a;
  ASSERT_TRUE(read_file_bytes(file_bytes(demo("sequence.a3d")), a));
  EXPECT_FLOAT_EQ(a.duration(), 1);
  EXPECT_TRUE(a.is_looped());
  a.set_time(0.6f);
  EXPECT_EQ(a.objects()[0].material.texture_index(), 2);
  EXPECT_FLOAT_EQ(a.objects()[0].material.texture_matrix().element(2, 0), -0.15f);
  Animation pulse;
  ASSERT_TRUE(read_file_bytes(file_bytes(demo("pulse.a3d")), pulse));
  pulse.set_time(0.375f);
  EXPECT_FLOAT_EQ(pulse.objects()[0].material.alpha(), 0.5f);
  Animation morph;
  ASSERT_TRUE(read_file_bytes(file_bytes(demo("morph.a3d")), morph));
  morph.set_time(1.5f);
  EXPECT_FLOAT_EQ(morph.objects()[0].morph.morph_time(), 0.5f);
  Animation locator;
  ASSERT_TRUE(read_file_bytes(file_bytes(demo("locator.a3d")), locator));
  const auto at = locator.locator_position("spark", 1);
  EXPECT_NEAR(at.x, 0, 1e-5);
  EXPECT_NEAR(at.y, -40, 1e-5);
}

// The names are compared to the letter, the space in "> >" included, because the same string is
// the key by which find_factory finds the class.
TEST(AnimationIoTest, FactoryNames) {
  struct Case {
    const char* actual;
    const char* expected;
  };
  for (const Case& c : {
           Case{type_name<AlphaController>(),
                "class varok::g::MethodLinearController<class varok::gleam::a3d::Material,float,"
                "&varok::gleam::a3d::Material::set_alpha>"},
           Case{type_name<MorphTimeController>(),
                "class varok::g::MethodLinearController<class varok::gleam::a3d::MeshMorph,float,"
                "&varok::gleam::a3d::MeshMorph::set_morph_time>"},
           Case{type_name<g::LinearFloatInterpolator>(),
                "class varok::g::LinearInterpolator<struct varok::g::LinearKey<float> >"},
           Case{type_name<Material>(), "class varok::gleam::a3d::Material"},
           Case{type_name<MeshMorph>(), "class varok::gleam::a3d::MeshMorph"},
           Case{type_name<TextureAnimation>(), "class varok::gleam::a3d::TextureAnimation"},
           Case{type_name<TextureSequence>(), "class varok::gleam::a3d::TextureSequence"},
           Case{type_name<TextureSwitcher>(), "class varok::gleam::a3d::TextureSwitcher"},
           Case{type_name<TextureAnimationController>(), "class varok::gleam::a3d::TextureAnimationController"},
           Case{type_name<TextureTransformationController>(),
                "class varok::gleam::a3d::TextureTransformationController"},
           Case{type_name<DiscreteTextureTransformationController>(),
                "class varok::gleam::a3d::DiscreteTextureTransformationController"},
       }) {
    EXPECT_STREQ(c.actual, c.expected);
    // The abstract base is named for the streams but has no factory.
    if (std::strcmp(c.expected, "class varok::gleam::a3d::TextureAnimation") != 0) EXPECT_NE(find_factory(c.expected), nullptr) << c.expected;
  }
  // Shared texture animations carry the count block of every shared reference.
  const Bytes sequence = file_bytes(demo("sequence.a3d"));
  // Searched with its length word in front, so stray letters in the file cannot pass for the name.
  EXPECT_NE(sequence.find(str("long")), std::string::npos);
}

TEST(AnimationIoTest, LoadAnimation) {
  const std::string folder = testing_support::RepositoryData() + "/anim/";
  test::ImageSkin skin({folder + "card"});
  // The local skin is handed over by address, so it has to be withdrawn before the test returns.
  set_skin_access(&skin);
  {
    // The inner block ends the animation's life, so the cache count can be seen to go from 1 back
    // to 0.
    auto card = load_animation(folder + "card.a3d", 2);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->objects()[0].material.texture(), skin.image(folder + "card"));
    EXPECT_EQ(card->objects()[0].material.folder(), folder);
    EXPECT_EQ(texture_cache().users("card", folder), 1);
  }
  EXPECT_EQ(texture_cache().users("card", folder), 0);
  EXPECT_FALSE(load_animation(folder + "missing.a3d", 2));
  // Damaged files: empty, never a crash.
  const Bytes bytes = file_bytes(folder + "morph.a3d");
  const std::string scratch = std::filesystem::temp_directory_path() / "varok_a3d_damaged.a3d";
  for (size_t cut : {size_t{0}, size_t{10}, size_t{21}, size_t{60}, bytes.size() / 2, bytes.size() - 1}) {
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the file is loaded.
    std::ofstream(scratch, std::ios::binary | std::ios::trunc) << bytes.substr(0, cut);
    game::logic::test::LogCapture log;
    EXPECT_FALSE(load_animation(scratch, 2)) << cut;
    EXPECT_TRUE(log.has("a3d animation " + scratch + " is damaged: ")) << cut;
  }
  std::filesystem::remove(scratch);
  set_skin_access(nullptr);
  EXPECT_EQ(texture_folder("anim/x.a3d"), "anim/");
  // Cut at the last separator of either kind, which is replaced by a forward slash; without a
  // separator the folder is empty.
  EXPECT_EQ(texture_folder("a\\b\\x.a3d"), "a\\b/");
  EXPECT_EQ(texture_folder("x.a3d"), "");
}

// A vertex's places and texture coordinates keep to the place range and a material's alpha to a
// share: outside, or NaN, the body fails as damaged, and the file is refused with its name.
TEST(AnimationIoTest, AVertexOrAlphaOutsideItsRangeFailsTheRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A vertex number may run from -4096 to 4096 and an alpha from 0 to 1, ends included: -0.01 is a
  // good place but no good alpha.
  const struct {
    float value;
    bool vertex_ok, alpha_ok;
  } cases[] = {{0, true, true},       {1, true, true},     {-4096, true, false}, {4096, true, false},
               {4097, false, false},  {-1e30f, false, false}, {nan, false, false}, {0.5f, true, true}, {-0.01f, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    for (int part = 0; part < 5; ++part) {
      Bytes bytes = vertex(0);
      // Skips the version word, then one float per part: part 3 lies at 4 + 12 = 16, the first
      // texture coordinate.
      bytes.replace(4 + 4 * static_cast<size_t>(part), 4, f32(c.value));
      Vertex v;
      EXPECT_EQ(read_back(bytes, [&](io::IStream& in) { read_body(in, v); }), c.vertex_ok) << part;
    }
    Bytes material = material_bytes(3, 0);
    // The alpha comes after the version word (4 bytes) and the name "t.png" with its length (9).
    material.replace(4 + 9, 4, f32(c.value));
    Material m;
    EXPECT_EQ(read_back(material, [&](io::IStream& in) { read_body(in, m); }), c.alpha_ok);
  }
  // A whole file with a vertex far out: refused, and the report names it.
  std::string error;
  std::unique_ptr<Animation> made = parse_description("object\nvertex 1 2 0 0 0 ffffffff\n", error);
  ASSERT_TRUE(made) << error;
  // A description would refuse 5000 itself, so a good one is parsed and the vertex moved
  // afterwards.
  made->objects()[0].mesh.vertices[0].x = 5000;
  const testing_support::TempFolder folder;
  const std::string scratch = folder.path() + "/far_vertex.a3d";
  {
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    out << written([&](io::OStream& o) {
      o.write_header();
      write_body(o, *made);
    });
  }
  game::logic::test::LogCapture log;
  EXPECT_FALSE(load_animation(scratch, 2));
  EXPECT_TRUE(log.has("a3d animation " + scratch + " is damaged")) << log.text();
}

TEST(AnimationIoTest, EveryCutOfADemoFileFailsCleanly) {
  for (const char* name : {"card.a3d", "sequence.a3d", "locator.a3d"}) {
    const Bytes bytes = file_bytes(demo(name));
    // Stops short of the full length, which does load. A file short of one byte has to fail too,
    // so the reader may not treat the end of a file as optional.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      Animation a;
      EXPECT_FALSE(read_file_bytes(bytes.substr(0, cut), a)) << name << " cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace varok::gleam::a3d
