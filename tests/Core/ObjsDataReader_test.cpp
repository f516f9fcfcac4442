/*
 * Exercises the reader of object records, from parsing documents to writing a level's records
 * back. The scratch fixture writes small documents into an objects folder, rereads them and looks
 * the results up by name; level documents are laid over those common records and may change them
 * in place. Much of the checking concerns identity and repetition: a stored record keeps its
 * address across rereads, a scaling is applied once, and what an editor adds is told apart from
 * what the level's documents held. The demo tests then run the reader on the repository's own data
 * and pin its contents.
 */
#include "Core/ObjsDataReader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Core/ObjsFromImages.h"
#include "RepositoryFolders.h"
#include "logic/LogCapture.h"
#include "logic/ObjData.h"
#include "src/varok/FStream.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

namespace fs = std::filesystem;
using logic::AnimatedObjData;
using logic::CompoundObjData;
using logic::DynamicObjData;
using logic::ObjActionSetState;
using logic::Vector2F;
using logic::test::LogCapture;

// Makes the parent folders first, so tests can name a file in a folder that does not exist yet.
// Existing text is replaced.
void write_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string doc(const std::string& body) { return "<?xml version=\"1.0\"?>\n<root>" + body + "</root>\n"; }

// One static record with a single presentation.
std::string static_record(int n, const std::string& name, const std::string& presentation,
                          const std::string& extra = "") {
  // The index becomes part of the element name, as in obj0 or obj3, so callers control the
  // numbering and can leave gaps. The presentation's id doubles as its file name, and extra adds
  // further attributes to it.
  return "<obj" + std::to_string(n) + "><name value=\"" + name + "\"/><presentation id=\"" + presentation +
         "\" file_name=\"" + presentation + ".png\" " + extra + "/></obj" + std::to_string(n) + ">";
}

// A reader over a scratch objects folder holding the given documents; the two documents that
// the reader cannot do without are empty unless given.
class ReaderTest : public testing::Test {
 protected:
  ReaderTest() {
    reader.set_objects_folder(folder / "objects");
    // Animated.xml and Compound.xml are needed for a read to succeed at all. Static.xml and
    // shadows.xml would only be reported when missing, and their empty versions keep such reports
    // out of tests that look at the log.
    write_file(folder / "objects/Animated.xml", doc(""));
    write_file(folder / "objects/Compound.xml", doc(""));
    write_file(folder / "objects/Static.xml", doc(""));
    write_file(folder / "objects/shadows.xml", doc(""));
  }
  void put(const std::string& name, const std::string& body) { write_file(folder / ("objects/" + name), doc(body)); }
  // Writes the layout the reader expects: one byte 0, the number of pairs as 32 bits, then a name
  // and a 32-bit float per pair. A test can cut the file short afterwards, since the last four
  // bytes belong to the last factor.
  void put_scalings(const std::vector<std::pair<std::string, float>>& pairs) {
    io::OFStream out(folder / "objects/scalings.dat");
    out.write_u8(0);
    out.write_u32(static_cast<uint32_t>(pairs.size()));
    for (const auto& [name, factor] : pairs) {
      out.write_string(name);
      out.write_f32(factor);
    }
  }

  testing_support::TempFolder folder;
  ObjsDataReader reader;
};

TEST_F(ReaderTest, StaticRecordsEndAtTheFirstMissingName) {
  // obj2 has a group but no name, which ends the read. obj3 is well formed and still never
  // reached, so a gap in the records hides what follows it.
  put("Static.xml", static_record(0, "rd_a", "rd_a_p") + static_record(1, "rd_b", "rd_b_p") +
                        "<obj2><group value=\"x\"/></obj2>" + static_record(3, "rd_c", "rd_c_p"));
  reader.reread(false);
  EXPECT_TRUE(reader.obj_data(StrDup("rd_a")));
  EXPECT_TRUE(reader.obj_data(StrDup("rd_b")));
  EXPECT_FALSE(reader.obj_data(StrDup("rd_c")));
  EXPECT_TRUE(reader.presentation(StrDup("rd_b_p")));
  EXPECT_FALSE(reader.presentation(StrDup("rd_c_p")));
}

TEST_F(ReaderTest, RecordWithoutStatesOrNameIsReportedAndStored) {
  LogCapture log;
  // obj0 has a name but neither a state nor a presentation. It is reported and still stored, so
  // code that walks a record's states must cope with an empty list.
  put("Static.xml", "<obj0><name value=\"rd_nostates\"/></obj0><obj1><name value=\"\"/><presentation file_name=\"p\"/></obj1>");
  reader.reread(false);
  ASSERT_TRUE(reader.obj_data(StrDup("rd_nostates")));
  EXPECT_TRUE(reader.obj_data(StrDup("rd_nostates"))->states.empty());
  EXPECT_TRUE(reader.obj_data(StrDup("")));
  EXPECT_TRUE(log.has("EXPECT: !obj_data->states.empty()"));
  EXPECT_TRUE(log.has("EXPECT: !obj_data->name.empty()"));
}

// The documents differ in weight: without the static records or the shadows the read goes on with
// a report in the log, while a missing Compound.xml ends it with an exception.
TEST_F(ReaderTest, MissingDocuments) {
  fs::remove(folder / "objects/Static.xml");
  fs::remove(folder / "objects/shadows.xml");
  {
    LogCapture log;
    reader.reread(false);
    EXPECT_TRUE(log.has("EXPECT: p_FileExists(file_path.c_str())"));
    EXPECT_TRUE(log.has("EXPECT: p_FileExists(shadows_file_path.c_str())"));
  }
  fs::remove(folder / "objects/Compound.xml");
  try {
    reader.reread(false);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    // The file name follows "Cannot open" with no space between; the comparison is exact.
    EXPECT_EQ(std::string(e.what()), "Cannot open" + folder / "objects/Compound.xml");
  }
}

// With a factor of 2 the junction 10;5 is stored as 20;10. A second read starts again from the
// document's 10;5, so the result is 20;10 once more and not 40;20.
TEST_F(ReaderTest, ScalingsApplyOnceAndTheWriteBackKeepsTheDocumentValue) {
  put_scalings({{"rd_sc_p", 2.0f}, {"rd_sc_other", 3.0f}});
  put("Static.xml", static_record(0, "rd_sc", "rd_sc_p", "junction_point=\"10;5\""));
  reader.reread(false);
  const auto stored = reader.presentation(StrDup("rd_sc_p"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->junction_point, (Vector2F{20, 10}));
  reader.reread(false);
  EXPECT_EQ(reader.presentation(StrDup("rd_sc_p")), stored);
  EXPECT_EQ(stored->junction_point, (Vector2F{20, 10}));

  // The level editor saves the level's objects and the next level start reads them again.
  write_file(folder / "level/objs.xml", doc(static_record(0, "rd_sc", "rd_sc_p", "junction_point=\"10.5;5\"")));
  // The level gives 10.5;5 for the same presentation, which the factor turns into 21;10 in the
  // record already held. The other two paths name files that do not exist.
  reader.try_load_level_objs(folder / "level/objs.xml", folder / "level/none.xml", folder / "level/none.xml");
  EXPECT_EQ(stored->junction_point, (Vector2F{21, 10}));
  // Saving has to divide the factor out again. Were 21;10 written as it stands, the next load
  // would make it 42;20, and the value would double with each round.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(reader.save_objs_data(folder / "level/objs.xml"));
    reader.try_load_level_objs(folder / "level/objs.xml", folder / "level/none.xml", folder / "level/none.xml");
    EXPECT_EQ(stored->junction_point, (Vector2F{21, 10})) << round;
  }
  gleam::XmlAttributesReader saved;
  ASSERT_TRUE(saved.load(folder / "level/objs.xml"));
  // The input had its presentation directly under obj0; the saved form places it under state_0.
  // Both are accepted on reading, as the loop above shows.
  EXPECT_EQ(saved.value("obj0/state_0/presentation/@junction_point"), "10.5; 5");
}

TEST_F(ReaderTest, DamagedScalingsFileGivesWhatWasReadBeforeTheDamage) {
  put_scalings({{"rd_dmg_a", 2.0f}, {"rd_dmg_b", 4.0f}});
  const std::string path = folder / "objects/scalings.dat";
  // Dropping two bytes leaves the second pair's factor half present. The first pair is complete
  // and is kept; the second is discarded whole, name included.
  fs::resize_file(path, fs::file_size(path) - 2);
  reader.reread(false);
  EXPECT_EQ(reader.scalings().size(), 1u);
  EXPECT_FLOAT_EQ(reader.scalings().at("rd_dmg_a"), 2.0f);
  fs::remove(path);
  // A file that is gone empties the table, so factors from the previous read do not linger.
  reader.reread(false);
  EXPECT_TRUE(reader.scalings().empty());
}

// A factor scales a presentation's junction: NaN, none, a negative one or one past a hundred times
// either way is damage, and the pairs before it are kept as with any other damage.
TEST_F(ReaderTest, AScalingFactorPastItsRangeEndsThePairsRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float factor;
    bool ok;
  } cases[] = {{0.5f, true},  {2.0f, true},  {0.01f, true}, {100.0f, true}, {0.0f, false}, {-1.0f, false},
               {0.009f, false}, {101.0f, false}, {1e30f, false}, {nan, false},   {inf, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    LogCapture log;
    // The tested factor stands in the middle: when it is refused, the sound pair after it is lost
    // too, and the count falls from 3 to 1. Both 0.01 and 100 still pass, as the ends belong to
    // the range.
    put_scalings({{"rd_sc_a", 2.0f}, {"rd_sc_b", c.factor}, {"rd_sc_c", 3.0f}});
    reader.reread(false);
    EXPECT_EQ(reader.scalings().size(), c.ok ? 3u : 1u);
    EXPECT_FLOAT_EQ(reader.scalings().at("rd_sc_a"), 2.0f);
    if (c.ok) EXPECT_EQ(reader.scalings().at("rd_sc_b"), c.factor);
    // The report must appear exactly when the factor was refused, so an accepted one stays silent.
    EXPECT_EQ(log.has("scaling factor"), !c.ok) << log.text();
  }
}

// The pointers taken before the level load must still be the stored ones afterwards and show the
// level's values. Code that holds a record therefore sees the change without looking it up again.
TEST_F(ReaderTest, LevelRecordOfACommonNameChangesTheCommonRecordInPlace) {
  put("Static.xml", static_record(0, "rd_lv_cup", "rd_lv_cup_p", "title_key=\"common\""));
  reader.reread(false);
  const auto record = reader.obj_data(StrDup("rd_lv_cup"));
  const auto presentation = reader.presentation(StrDup("rd_lv_cup_p"));
  write_file(folder / "level/objs.xml",
             doc("<obj0><name value=\"rd_lv_cup\"/><group value=\"Level\"/>"
                 "<presentation id=\"rd_lv_cup_p\" file_name=\"x.png\" title_key=\"level\"/></obj0>"));
  // Taken before the load, because the level's revision has to grow with it; those who keep lists
  // built from the level's records can tell by it that they are stale.
  const uint32_t revision = reader.level_objs_revision();
  reader.try_load_level_objs(folder / "level/objs.xml", folder / "level/shadows.xml", folder / "level/ls.xml");
  EXPECT_EQ(reader.obj_data(StrDup("rd_lv_cup")), record);
  EXPECT_EQ(record->group, "Level");
  EXPECT_EQ(reader.presentation(StrDup("rd_lv_cup_p")), presentation);
  EXPECT_EQ(presentation->title_key, StrDup("level"));
  EXPECT_EQ(presentation->file_name, "x.png");
  // The level's own lists name what its documents held, even though the records themselves are
  // shared with the common tables.
  EXPECT_EQ(reader.level_objs_data().size(), 1u);
  EXPECT_EQ(reader.level_presentations().size(), 1u);
  EXPECT_TRUE(reader.level_shadows().empty());
  EXPECT_GT(reader.level_objs_revision(), revision);

  // A level without documents: still a new revision, empty sets, and an empty shadows document.
  const uint32_t before = reader.level_objs_revision();
  // None of the three files exists. The level's lists are emptied all the same, so nothing of the
  // previous level stays in them.
  reader.try_load_level_objs(folder / "none1.xml", folder / "none2.xml", folder / "none3.xml");
  EXPECT_GE(reader.level_objs_revision(), before + 1);
  EXPECT_TRUE(reader.level_objs_data().empty());
  ASSERT_TRUE(reader.save_shadows(folder / "level/shadows_out.xml"));
  gleam::XmlAttributesReader saved;
  ASSERT_TRUE(saved.load(folder / "level/shadows_out.xml"));
  EXPECT_TRUE(saved.values().empty());
}

// Records the editor added since the level's documents were read leave the level when not kept,
// with the presentations that came with them; what the documents held stays, a name added again
// included. Once written (kept) or read afresh, nothing counts as added any more.
TEST_F(ReaderTest, AdditionsNotKeptLeaveTheLevelAndWhatItsDocumentsHeldStays) {
  write_file(folder / "level/objs.xml", doc(static_record(0, "lv/Old", "lv/Old")));
  write_file(folder / "level/shadows.xml", doc("<obj0 file_name=\"../lv/Old_shadow\"/>"));
  // The light source document is never written here; the load copes without it.
  const auto load = [this] {
    reader.try_load_level_objs(folder / "level/objs.xml", folder / "level/shadows.xml", folder / "level/ls.xml");
  };
  // Adds the three kinds of record an editor makes for one picture: the object, its presentation
  // and its shadow. The shadow goes under "../name_shadow", the form the level's shadows document
  // uses.
  const auto add = [this](const std::string& name) {
    reader.add_obj_data_modified(lib::objs_from_images::make_obj_data("lv", name, name));
    reader.add_presentation_data_modified(lib::objs_from_images::make_presentation_data(name, name));
    auto shadow = std::make_shared<logic::ShadowData>();
    shadow->name = "../" + name + "_shadow";
    reader.add_shadow_data_modified(shadow);
  };
  // The level's objects, presentations and shadows by name, each set sorted.
  const auto names = [this] {
    // Gives one line such as "objects | presentations | shadows", with the names sorted so that
    // the order in the lists does not matter. Being sets, they show which names are present but
    // not how often.
    std::vector<std::set<std::string>> sets(3);
    for (const auto& record : reader.level_objs_data()) sets[0].insert(std::string(record->name.str()));
    for (const auto& record : reader.level_presentations()) sets[1].insert(std::string(record->id.str()));
    for (const auto& record : reader.level_shadows()) sets[2].insert(record->name);
    std::string text;
    for (size_t i = 0; i < sets.size(); ++i) {
      std::string line;
      for (const std::string& name : sets[i]) line += (line.empty() ? "" : " ") + name;
      text += (i == 0 ? "" : " | ") + line;
    }
    return text;
  };
  // Matches the object's name as well as its shadow's, so the same function can serve as both
  // arguments of the drop.
  const auto keep_a = [](StrDup name) { return name == StrDup("lv/A") || name == StrDup("../lv/A_shadow"); };

  load();
  // Two names are new and one is already in the level's documents. Adding lv/Old again must not
  // turn it into an addition, or the drop below would take it out of the level.
  for (const char* name : {"lv/A", "lv/B", "lv/Old"}) add(name);
  ASSERT_EQ(names(), "lv/A lv/B lv/Old | lv/A lv/B lv/Old | ../lv/A_shadow ../lv/B_shadow ../lv/Old_shadow");
  const uint32_t revision = reader.level_objs_revision();
  // lv/A is kept by the function, lv/Old by having been in the documents. Only lv/B goes, from all
  // three lists.
  reader.drop_level_additions(keep_a, keep_a);
  EXPECT_EQ(names(), "lv/A lv/Old | lv/A lv/Old | ../lv/A_shadow ../lv/Old_shadow");
  EXPECT_GT(reader.level_objs_revision(), revision) << "the editor's lists follow";
  EXPECT_TRUE(reader.obj_data(StrDup("lv/B"))) << "the tables keep every record";
  // What was kept and then written is the level's own: a later drop leaves it.
  reader.keep_level_additions();
  // Without functions nothing is picked out for keeping, so any remaining addition would be
  // dropped. lv/A survives because keep_level_additions has just made it part of the level.
  reader.drop_level_additions(nullptr, nullptr);
  EXPECT_EQ(names(), "lv/A lv/Old | lv/A lv/Old | ../lv/A_shadow ../lv/Old_shadow");
  ASSERT_TRUE(reader.save_objs_data(folder / "level/objs.xml"));
  ASSERT_TRUE(reader.save_shadows(folder / "level/shadows.xml"));
  // Written without the additions, the objects file leaves out what was added since.
  add("lv/B");
  // The false leaves additions out: lv/B, added one line earlier, must be missing from the text,
  // while lv/A counts as the level's own and is written.
  ASSERT_TRUE(reader.save_objs_data(folder / "level/alone.xml", false));
  std::ifstream in(folder / "level/alone.xml");
  const std::string alone((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(alone.find("lv/A"), std::string::npos) << alone;
  EXPECT_EQ(alone.find("lv/B"), std::string::npos) << alone;
  // Read afresh, nothing counts as added.
  load();
  // The files saved above now hold lv/A, so after the load it comes from the documents and a drop
  // without functions cannot touch it. The lv/B added in between is gone, having been left out of
  // them.
  reader.drop_level_additions(nullptr, nullptr);
  EXPECT_EQ(names(), "lv/A lv/Old | lv/A lv/Old | ../lv/A_shadow ../lv/Old_shadow");
}

TEST_F(ReaderTest, AnimatedAndCompoundRecordsKeepTheirIdentityAcrossRereads) {
  put("Animated.xml",
      "<obj0><name value=\"rd_an_clock\"/><state_0><presentation file_name=\"rd_an_c\"/></state_0>"
      "<AnimatedObj><state0><presentation file_name=\"rd_an_s0\"/><animation file_name=\"rd_an_s0.anim\"/></state0>"
      "<state1><presentation file_name=\"rd_an_s1\"/></state1></AnimatedObj></obj0>");
  put("Compound.xml",
      "<obj0><name value=\"rd_cp_box\"/><state_0><presentation file_name=\"rd_cp_w\"/></state_0>"
      "<CompoundObj><presentation file_name=\"rd_cp_done\"/><state0 item_obj_name=\"key\">"
      "<presentation file_name=\"rd_cp_part\"/></state0></CompoundObj></obj0>");
  reader.reread(false);
  // The cast tells whether the document gave the record its proper type: Animated.xml must yield
  // animated data and Compound.xml compound data.
  const auto clock = std::dynamic_pointer_cast<AnimatedObjData>(reader.obj_data(StrDup("rd_an_clock")));
  ASSERT_TRUE(clock);
  EXPECT_EQ(clock->anims.steps.size(), 2u);
  // The steps' presentations and animations are presentations of the table.
  for (const char* p : {"rd_an_c", "rd_an_s0", "rd_an_s1", "rd_an_s0.anim", "rd_cp_w", "rd_cp_done", "rd_cp_part"})
    EXPECT_TRUE(reader.presentation(StrDup(p))) << p;
  const auto box = std::dynamic_pointer_cast<CompoundObjData>(reader.obj_data(StrDup("rd_cp_box")));
  ASSERT_TRUE(box);
  ASSERT_EQ(box->parts.size(), 1u);

  put("Animated.xml",
      "<obj0><name value=\"rd_an_clock\"/><state_0><presentation file_name=\"rd_an_c\"/></state_0>"
      "<AnimatedObj><state0><presentation file_name=\"rd_an_s0\"/></state0></AnimatedObj></obj0>");
  reader.reread(false);
  // The record at the old address now has one step instead of two, so a reread replaces the steps
  // and does not append to them.
  EXPECT_EQ(reader.obj_data(StrDup("rd_an_clock")), clock);
  EXPECT_EQ(clock->anims.steps.size(), 1u);

  // A record that fails half-way leaves the stored one as it was.
  put("Animated.xml",
      "<obj0><name value=\"rd_an_clock\"/><group value=\"Changed\"/><state_0><presentation file_name=\"rd_an_c\"/>"
      "</state_0><AnimatedObj><state0 obj_new_limitation=\"sometimes\"><presentation file_name=\"rd_an_s0\"/>"
      "</state0></AnimatedObj></obj0>");
  // The value "sometimes" is refused after the new group has already been read. The stored record
  // must still say "Others", so a new record has to be read to the end before the stored one is
  // changed.
  EXPECT_THROW(reader.reread(false), std::runtime_error);
  EXPECT_EQ(clock->group, "Others");
  EXPECT_EQ(clock->anims.steps.size(), 1u);
}

TEST_F(ReaderTest, ObjectDataAndPresentationFilesOfTheLevelDocument) {
  write_file(folder / "level.xml",
             doc("<dyn><name value=\"rd_dyn_door\"/><state_0><presentation file_name=\"rd_dyn_closed\"/></state_0>"
                 "</dyn><extra file_name=\"rd_dyn_ajar\"/>"));
  gleam::XmlAttributesReader level;
  ASSERT_TRUE(level.load(folder / "level.xml"));
  // An absent element gives an empty name and no exception. A present one stores its record and
  // returns the name, which the next call uses to find it.
  EXPECT_EQ(reader.read_obj_data_file(level, "nothing"), "");
  EXPECT_EQ(reader.read_obj_data_file(level, "dyn"), "rd_dyn_door");
  EXPECT_EQ(reader.read_presentation_file("rd_dyn_door", level, "extra"), "rd_dyn_ajar");
  const auto door = std::dynamic_pointer_cast<DynamicObjData>(reader.obj_data(StrDup("rd_dyn_door")));
  ASSERT_TRUE(door);
  // The presentation of the level's extra element is appended behind the one from the record's own
  // state, so the order follows the calls.
  EXPECT_EQ(door->presentations_names(), (std::vector<StrDup>{StrDup("rd_dyn_closed"), StrDup("rd_dyn_ajar")}));
  LogCapture log;
  reader.read_presentation_file("rd_dyn_nobody", level, "extra");
  EXPECT_TRUE(log.has("EXPECT: dynamic object data for rd_dyn_nobody"));
}

// This call fills only the caller's lists. The two records share one presentation id and the list
// still gets two entries, because duplicates are merged by the tables and not here.
TEST_F(ReaderTest, LoadStaticObjsChangesNoTable) {
  write_file(folder / "objs.xml", doc(static_record(0, "rd_ls_a", "rd_ls_p") + static_record(1, "rd_ls_b", "rd_ls_p")));
  gleam::XmlAttributesReader objs;
  ASSERT_TRUE(objs.load(folder / "objs.xml"));
  ObjDataList records;
  PresentationDataList presentations;
  reader.load_static_objs(objs, records, presentations);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(presentations.size(), 2u);
  EXPECT_TRUE(reader.data()->objs.empty());
  EXPECT_TRUE(reader.data()->presentations.empty());
}

TEST_F(ReaderTest, SaveThatCannotWriteIsReportedAndKeepsTheOldFile) {
  LogCapture log;
  write_file(folder / "ro/objs.xml", "old");
  // Without write permission on the folder no new file can be made in it. The permission is given
  // back right after the call, before the expectations, so the scratch folder can be removed even
  // when they fail.
  fs::permissions(folder / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  const bool saved = reader.save_objs_data(folder / "ro/objs.xml");
  fs::permissions(folder / "ro", fs::perms::owner_all);
  // Root is not held back by folder permissions, so for root the save may well succeed and nothing
  // is asserted.
  if (::geteuid() != 0) {
    EXPECT_FALSE(saved);
    EXPECT_TRUE(log.has("EXPECT: saved"));
  }
  // A path through a file can never be written, whoever runs the test.
  write_file(folder / "plain", "x");
  // "plain" is a file, so it cannot serve as a folder on the way to objs.xml.
  EXPECT_FALSE(reader.save_objs_data(folder / "plain/objs.xml"));
  EXPECT_TRUE(log.has("EXPECT: saved"));
}

// The number counts up from 0 until the name is free among objects and presentations alike: _0 is
// taken by an object and _1 by a presentation, so the answer is _2. Looking in one table only
// would hand out a name in use.
TEST_F(ReaderTest, FreeMaskName) {
  EXPECT_EQ(reader.free_mask_name("rd_vase"), "mask_rd_vase_0");
  auto record = std::make_shared<logic::StaticObjData>();
  record->name = StrDup("mask_rd_vase_0");
  reader.add_obj_data(record);
  auto presentation = std::make_shared<logic::PresentationData>();
  presentation->id = StrDup("mask_rd_vase_1");
  reader.add_presentation_data(presentation);
  EXPECT_EQ(reader.free_mask_name("rd_vase"), "mask_rd_vase_2");
}

TEST_F(ReaderTest, RepresentationPaths) {
  // Stands in for the program's skin: it notes the paths it is asked for and returns no image, so
  // the test sees the paths without picture files.
  struct Skin : gleam::SkinAccess {
    std::vector<std::string> asked;
    std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool) override {
      asked.push_back(file);
      return {};
    }
  } skin;
  gleam::set_skin_access(&skin);
  reader.set_objects_images_folder("img");
  reader.image_representation("cup.png", logic::representation_icon, true);
  reader.image_representation("cup.jpeg", logic::representation_part, true);
  reader.image_representation("cup", logic::representation_icon, true);
  // An icon exists only if the skin can supply it, so this asks once more and accounts for the
  // fourth path below. The contour is reported as existing although the skin supplies nothing, and
  // no contour path is asked for.
  EXPECT_FALSE(reader.data()->representation_exists("cup", logic::representation_icon));
  EXPECT_TRUE(reader.data()->representation_exists("cup", logic::representation_contour));
  // The skin is a local object, so the global pointer to it must be cleared before the test ends.
  gleam::set_skin_access(nullptr);
  // A ".png" ending is dropped from the name while ".jpeg" stays, so "cup.png" and "cup" lead to
  // the same icon path.
  EXPECT_EQ(skin.asked, (std::vector<std::string>{"img/Representations/Icons/cup", "img/Representations/Parts/cup.jpeg",
                                                  "img/Representations/Icons/cup", "img/Representations/Icons/cup"}));
  EXPECT_EQ(reader.obj_image_path("vase"), "img/vase");
}

// The demo data's documents, as the program reads them from its folder.
TEST_F(ReaderTest, ADamagedDocumentIsReportedWithItsFileAndLine) {
  write_file(folder / "objects/Static.xml",
             "<?xml version=\"1.0\"?>\n<root>" + static_record(0, "rd_a", "rd_a_p") + "\n<obj1><name value=\"rd_b\"/>");
  LogCapture log;
  ::testing::internal::CaptureStderr();
  reader.reread(false);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(reader.obj_data(StrDup("rd_a")));
  const std::string report = folder / "objects/Static.xml is damaged at line 3: Unexpected End of File";
  EXPECT_TRUE(log.has(report)) << log.text();
  // The same report has to reach the error stream as well as the log.
  EXPECT_NE(printed.find(report), std::string::npos) << printed;
}

// Unlike a damaged document, a value that does not convert ends the read with an exception. Its
// text holds the full attribute path and the file, enough to find the place by hand.
TEST_F(ReaderTest, AValueThatDoesNotConvertNamesItsKeyAndFile) {
  put("Static.xml", static_record(0, "rd_a", "rd_a_p", "num_rows=\"many\""));
  try {
    reader.reread(false);
    FAIL() << "no error";
  } catch (const std::domain_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot convert value to UInt: obj0/presentation/@num_rows in " + folder / "objects/Static.xml");
  }
}

// The demo documents are named relative to the repository's root, so the working directory moves
// there for the test. It belongs to the whole process, which is why the old one is kept and put
// back.
class DemoDataTest : public testing::Test {
 protected:
  void SetUp() override {
    m_old = fs::current_path();
    fs::current_path(test::repository_root());
  }
  void TearDown() override { fs::current_path(m_old); }
  fs::path m_old;
};

TEST_F(DemoDataTest, EveryDocumentIsWellFormed) {
  for (const char* name : {"Static.xml", "Animated.xml", "Compound.xml", "shadows.xml", "light_sources.xml"}) {
    const testing_support::ProgramRun lint = testing_support::XmllintNoout(std::string("data/logic/objects/") + name);
    // An exit code of -1 means the checker could not be run, which is kept apart from a document
    // it ran on and found faulty. The assertion stops the loop, as the other names would fail
    // alike.
    ASSERT_NE(lint.exitCode, -1) << "xmllint is missing: install libxml2-utils (scripts/deps.sh)";
    EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.output;
  }
}

TEST_F(DemoDataTest, DocumentsLoadThroughTheRealReaderWithoutAReport) {
  LogCapture log;
  ObjsDataReader reader;
  // The default folder is spelled with backslashes and capitals, whereas the files lie under
  // data/logic/objects. The load below succeeds only if the reader turns one into the other.
  EXPECT_EQ(reader.objects_folder(), "data\\Logic\\Objects");
  reader.reread(true);
  // Comes straight after the read, so a report from the later lookups cannot be blamed on the
  // documents. On failure the log's text is printed.
  EXPECT_EQ(log.count("EXPECT:"), 0) << log.text();
  logic::ObjsDataManager manager(reader.data());
  // The counts are exact: adding or removing a demo record means changing the number here as well.
  EXPECT_EQ(manager.objs_of_kind(logic::obj_kind_static).size(), 50u);
  EXPECT_EQ(manager.objs_of_kind(logic::obj_kind_animated).size(), 5u);
  EXPECT_EQ(manager.objs_of_kind(logic::obj_kind_compound).size(), 4u);
  EXPECT_EQ(manager.shadow_names().size(), 10u);
  EXPECT_EQ(reader.data()->light_sources.size(), 4u);

  const auto vase = manager.obj_data(StrDup("vase"));
  ASSERT_TRUE(vase);
  ASSERT_EQ(vase->states.size(), 2u);
  // The first reaction moves the vase from state 0 to state 1, the last of its two states, so the
  // index stays inside the list.
  EXPECT_EQ(vase->states[0].reactions[0].action.data_as<ObjActionSetState>()->state_index, 1);
  EXPECT_EQ(vase->states[0].reactions[1].action.type(), logic::obj_action_play_sound);
  EXPECT_FALSE(manager.presentation(StrDup("vase_broken"))->takeable);
  const auto chest = manager.obj_data(StrDup("chest"));
  EXPECT_EQ(chest->states[0].reactions[1].action.data_as<ObjActionSetState>()->item_required_obj_name,
            StrDup("key"));
  EXPECT_TRUE(manager.obj_data(StrDup("key"))->item);
  const auto lamp = manager.presentation(StrDup("lamp"));
  ASSERT_TRUE(lamp->light_source);
  EXPECT_EQ(lamp->light_source->turn_on_obj_key, "fire");
  // The lamp only names its light source, so the name is followed to make sure a record stands
  // behind it.
  EXPECT_TRUE(manager.light_source_exists(lamp->light_source->presentation_id));
  EXPECT_EQ(manager.presentation(StrDup("fish"))->taking_box, (math::Rect2<int>(-10, -6, 10, 6)));
  EXPECT_EQ(manager.presentation(StrDup("rain"))->out_type, logic::presentation_data::out_rain);
  EXPECT_EQ(manager.presentation(StrDup("mosaic"))->compound_out_data.parts.size(), 3u);
  // The butterfly is a strip of four rows that rests two seconds between its cycles.
  const auto butterfly = manager.presentation(StrDup("butterfly"));
  ASSERT_TRUE(butterfly);
  EXPECT_EQ(butterfly->num_rows, 4u);
  EXPECT_TRUE(butterfly->animation_looped);
  EXPECT_EQ(butterfly->animation_cycles_interval, (logic::Vector2F{2.f, 2.f}));
  const auto clock = std::dynamic_pointer_cast<CompoundObjData>(manager.obj_data(StrDup("clock_face")));
  ASSERT_TRUE(clock);
  // The second part asks for the gear by object name, the way the chest's reaction asks for the
  // key.
  EXPECT_EQ(clock->parts.size(), 2u);
  EXPECT_EQ(clock->parts[1].item_obj_name, StrDup("gear"));
  const auto cuckoo = std::dynamic_pointer_cast<AnimatedObjData>(manager.obj_data(StrDup("cuckoo_clock")));
  ASSERT_TRUE(cuckoo);
  EXPECT_EQ(cuckoo->anims.steps[1].obj_new_name, StrDup("cuckoo"));
  EXPECT_EQ(manager.light_source(StrDup("lamp_flame"))->animations_changing.size(), 2u);
  // The parts, keys and title keys that the generators draw from.
  EXPECT_FALSE(manager.objs_with_title_key("obj/cup", true, true).empty());
  logic::ObjKeys metal;
  metal.add("metal");
  // A lower bound rather than an exact count, so further metal objects can join the demo data
  // without breaking the test.
  EXPECT_GE(manager.objs_with_keys(metal, true, true).size(), 4u);
  // Walks all states of all listed objects and follows their presentation names; a misspelt one in
  // the documents shows here with its object's name, not first when the object is drawn.
  for (const auto& record : manager.all_objs(false, false))
    for (const auto& state : record->states)
      EXPECT_TRUE(manager.presentation_exists(state.presentation_name)) << record->name.str();
}

}  // namespace
}  // namespace varok::game::core
