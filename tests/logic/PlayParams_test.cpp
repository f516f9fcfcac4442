/*
 * Checks how a level's play parameters are read from XML, turned into the generator that fits the
 * play mode, and saved to and read from a stream. Most tests pass an XML fragment to load(), which
 * writes a real level file, reads it and returns the result, the thrown text and the parameters
 * together. The stream tests start from such a loaded document, take its bytes and read them back
 * whole or with one word replaced. Bad numbers must be refused on both paths, in the document by
 * key and file name, in the stream by a failed read.
 */
#include "logic/PlayParams.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>

#include "LogCapture.h"
#include "LogicTestSupport.h"
#include "logic/NecessaryObjectsDifferences.h"
#include "logic/NecessaryObjectsImages.h"
#include "logic/NecessaryObjectsKeys.h"
#include "logic/NecessaryObjectsPairs.h"
#include "logic/NecessaryObjectsTitles.h"
#include "logic/ObjsDataManager.h"
#include "logic/Report.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"
#include "src/varok/MemBuf.h"
#include "support/TempFolder.h"

namespace varok::game::logic::test {
namespace {

// Object data with the titles "obj/apple" and "obj/pear".
std::shared_ptr<ObjsDataManager::Data> fruit_data() {
  // The title, not the object's name, is what the documents in these tests refer to. Each object
  // has one state, which carries the same name as its presentation, so a title can be followed to
  // an object through that name.
  auto data = std::make_shared<ObjsDataManager::Data>();
  for (const char* name : {"apple", "pear"}) {
    auto presentation = std::make_shared<PresentationData>();
    presentation->id = StrDup(name);
    presentation->title_key = StrDup(std::string("obj/") + name);
    data->presentations[StrDup(name)] = presentation;
    auto obj = std::make_shared<StaticObjData>();
    obj->name = StrDup(name);
    obj->randomable = true;
    obj->states.push_back(ObjState{StrDup(name), {}});
    data->objs[StrDup(name)] = obj;
  }
  return data;
}

// The outcome of one load(). A false result with an empty error means the element was passed over
// quietly; a false result with a text means that reading threw.
struct Loaded {
  bool result = false;
  std::string error;  // the text of a thrown error
  PlayParams params;
};

// Writes the body into a level file in a temporary folder and loads it twice, since load_xml takes
// both an attribute reader and the node tree. The folder lives until the function returns, so the
// file is there during the whole read. The default path matches the element name that the bodies
// use.
Loaded load(const std::string& body, const std::string& path = "play_params") {
  testing_support::TempFolder folder;
  const std::string file = folder / "level.xml";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the readers open it.
  std::ofstream(file, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<level>" << body
                                        << "</level>\n";
  gleam::XmlAttributesReader reader;
  reader.load(file);
  gleam::xml::XmlNodeReader document;
  document.load(file);
  Loaded loaded;
  try {
    // If this throws, the assignment does not happen and result stays false, while params keeps
    // whatever had been read up to then.
    loaded.result = loaded.params.load_xml(reader, &document.nodes(), path, ObjsDataManager(fruit_data()));
  } catch (const std::exception& e) {
    loaded.error = e.what();
  }
  return loaded;
}

// Starts with a space so that it can follow another attribute directly. Documents without this
// attribute get an extra complaint in the log, so tests that are not about it append it.
const std::string nep = " not_everpresent_objects_percentage=\"100\"";

// One row of the mode table. When result is false, the loop checks just result and error, so the
// last three columns of such rows have no effect.
struct ModeCase {
  std::string attributes;
  bool result;
  std::string error;  // part of the thrown text, empty when none
  PlayMode mode;
  std::string title_key;
  bool has_generator;
};

TEST(PlayParamsTest, EveryFormAndErrorOfTheModeAndItsParameter) {
  use_default_settings();
  // Mode names are matched by case, so By_Title and Num are refused. A parameter is needed just by
  // its own mode: search_pairs without task_mode throws, and so does by_image without image_type,
  // yet by_title accepts nonsense in both. The search modes have a default list title, and
  // tasks_list_title_key replaces it, as "t/own" shows. With no play_mode at all the load returns
  // false and throws nothing.
  const ModeCase cases[] = {
      {"", false, "", by_title, "", false},
      {"play_mode=\"by_title\"" + nep, true, "", by_title, "", true},
      {"play_mode=\"By_Title\"" + nep, false, "Wrong play_mode: By_Title", by_title, "", false},
      {"play_mode=\"search_pairs\" task_mode=\"titles\"" + nep, true, "", search_pairs, "menu/tasks_lists/pairs",true},
      {"play_mode=\"search_pairs\" task_mode=\"num\" tasks_list_title_key=\"t/own\"" + nep, true, "", search_pairs,
       "t/own", true},
      {"play_mode=\"search_pairs\"" + nep, false, "Wrong task_mode: ", search_pairs, "", false},
      {"play_mode=\"search_pairs\" task_mode=\"Num\"" + nep, false, "Wrong task_mode: Num", search_pairs, "", false},
      {"play_mode=\"search_differences\"" + nep, true, "", search_differences, "menu/tasks_lists/differences",true},
      {"play_mode=\"by_image\" image_type=\"contour\"" + nep, true, "", by_image, "",true},
      {"play_mode=\"by_image\" image_type=\"part\"" + nep, true, "", by_image, "",true},
      {"play_mode=\"by_image\"" + nep, false, "Wrong image_type: ", by_image, "", false},
      {"play_mode=\"by_title\" image_type=\"nonsense\" task_mode=\"x\"" + nep, true, "", by_title, "", true},
      {"play_mode=\"by_keys\"" + nep, true, "", by_keys, "",true},
  };
  for (const ModeCase& c : cases) {
    // The element carries num and output_group so that the generator has its numbers and the row
    // tests the mode alone.
    const Loaded l = load("<play_params " + c.attributes + "><necessary_objects num=\"1\" output_group=\"1\"/></play_params>");
    EXPECT_EQ(l.result, c.result) << c.attributes;
    if (c.error.empty()) {
      EXPECT_EQ(l.error, "") << c.attributes;
    } else {
      EXPECT_NE(l.error.find(c.error), std::string::npos) << c.attributes << " threw " << l.error;
    }
    if (!c.result) continue;
    EXPECT_EQ(l.params.play_mode(), c.mode) << c.attributes;
    EXPECT_EQ(l.params.tasks_list_title_key(), c.title_key) << c.attributes;
    EXPECT_EQ(static_cast<bool>(l.params.necessary_objects()), c.has_generator) << c.attributes;
  }
}

TEST(PlayParamsTest, EachModeGetsItsGeneratorWithItsParameter) {
  use_default_settings();
  const std::string body = "<necessary_objects num=\"1\" output_group=\"1\"/></play_params>";
  // Returns the shared pointer by value, so the generator outlives the temporary Loaded that it
  // came from.
  auto generator = [&](const std::string& attributes) {
    return load("<play_params " + attributes + nep + ">" + body).params.necessary_objects();
  };
  // The cast gives null when the mode built another class. That is why each result is asserted
  // before its parameter is read.
  const auto pairs = std::dynamic_pointer_cast<NecessaryObjectsPairs>(
      generator("play_mode=\"search_pairs\" task_mode=\"num\""));
  ASSERT_TRUE(pairs);
  EXPECT_EQ(pairs->task_mode, pairs_task_mode_num);
  const auto images = std::dynamic_pointer_cast<NecessaryObjectsImages>(
      generator("play_mode=\"by_image\" image_type=\"part\""));
  ASSERT_TRUE(images);
  EXPECT_EQ(images->image_type(), image_type_part);
  EXPECT_TRUE(std::dynamic_pointer_cast<NecessaryObjectsKeys>(generator("play_mode=\"by_keys\"")));
  EXPECT_TRUE(std::dynamic_pointer_cast<NecessaryObjectsDifferences>(generator("play_mode=\"search_differences\"")));
}

TEST(PlayParamsTest, ElementWithoutPlayModeChangesNothing) {
  use_default_settings();
  // The attributes and the bonus are well formed and would be taken in a document with a mode.
  // Without play_mode the random share stays 0 instead of 50, the title key stays empty and the
  // bonus stays off.
  const Loaded l = load("<play_params random_filling_percentage=\"50\" tasks_list_title_key=\"k\"" + nep +
                        "><BonusWithoutTipsParams score_prize=\"5\"/></play_params>");
  EXPECT_FALSE(l.result);
  EXPECT_EQ(l.params.random_filling_percentage(), 0);
  EXPECT_EQ(l.params.not_everpresent_objects_percentage(), 100);
  EXPECT_EQ(l.params.tasks_list_title_key(), "");
  EXPECT_FALSE(l.params.bonus_without_tips_params().enabled);
}

TEST(PlayParamsTest, PercentagesAndTheMissingNotEverpresentValue) {
  use_default_settings();
  {
    const Loaded l = load("<play_params play_mode=\"by_keys\" random_filling_percentage=\"37.5\""
                          " not_everpresent_objects_percentage=\"80\"/>");
    EXPECT_EQ(l.params.random_filling_percentage(), 37.5f);
    EXPECT_EQ(l.params.not_everpresent_objects_percentage(), 80.0f);
  }
  // Capturing begins after the first document, so the count below covers the second one alone. A
  // missing share is logged and becomes 0, but the load still succeeds.
  LogCapture log;
  const Loaded l = load("<play_params play_mode=\"by_keys\"/>");
  EXPECT_TRUE(l.result);
  EXPECT_EQ(l.params.not_everpresent_objects_percentage(), 0.0f);
  // The generator reports its own missing element besides.
  EXPECT_EQ(log.count("EXPECT: xml_reader.exists(path + \"/@not_everpresent_objects_percentage\")"), 1) << log.text();
}

TEST(PlayParamsTest, TheGeneratorReadsItsElementsAndFailsOnUnknownTitles) {
  use_default_settings();
  // Four sources give three task elements, in this order: the obj0 attribute, the obj children,
  // then the task_element children. The empty obj has no title_key and adds nothing, so index 2 is
  // the element with the id "a".
  const Loaded ok = load("<play_params play_mode=\"by_title\"" + nep +
                         "><necessary_objects num=\"2\" output_group=\"3\" obj0=\"obj/apple\">"
                         "<obj title_key=\"obj/pear\"/><obj/>"
                         "<task_element type=\"obj_by_title\" title_key=\"obj/apple\" id=\"a\"/>"
                         "</necessary_objects></play_params>");
  ASSERT_TRUE(ok.result) << ok.error;
  const auto* titles = dynamic_cast<const NecessaryObjectsTitles*>(ok.params.necessary_objects().get());
  ASSERT_NE(titles, nullptr);
  EXPECT_EQ(titles->num, 2);
  EXPECT_EQ(titles->output_group, 3);
  ASSERT_EQ(titles->task_elements.size(), 3u);
  EXPECT_EQ(static_cast<const TaskElementObjByTitle&>(*titles->task_elements[0]).title_key, "obj/apple");
  EXPECT_EQ(static_cast<const TaskElementObjByTitle&>(*titles->task_elements[1]).title_key, "obj/pear");
  EXPECT_EQ(titles->task_elements[2]->id, StrDup("a"));

  LogCapture log;
  const Loaded bad = load("<play_params play_mode=\"by_title\"" + nep +
                          "><necessary_objects num=\"1\" output_group=\"1\" obj0=\"obj/plum\"/></play_params>");
  // The thrown text is searched for as it is written here, while the logged line is passed through
  // ansi() first. The exception says that the task's objects are wrong; the log line names the
  // title that was not found.
  EXPECT_NE(bad.error.find("Объекты задания - не корректны"), std::string::npos) << bad.error;
  EXPECT_TRUE(log.has(ansi("Не найден объект c item = false и title_key = obj/plum"))) << log.text();
}

TEST(PlayParamsTest, NecessaryActionAndBonuses) {
  use_default_settings();
  struct BonusCase {
    std::string body;
    bool group, good, without_tips;
    size_t prizes;
  };
  // A group bonus without score_prize stays off, while a prize of -4 or 0 is still a prize and
  // turns its bonus on. Numbered prizes stop at the first gap, so prize2 after prize0 is not read.
  // Prizes are keyed by bad_clicks_max, so two entries with the limit 1 leave one.
  const BonusCase cases[] = {
      {"", false, false, false, 0},
      {"<BonusGroupParams group_size=\"2\" groups_num=\"3\"/>", false, false, false, 0},
      {"<BonusGroupParams group_size=\"2\" groups_num=\"3\" score_prize=\"-4\"/>", true, false, false, 0},
      {"<BonusGoodClicksParams><prize0 bad_clicks_max=\"1\" score_prize=\"9\"/><prize2 bad_clicks_max=\"5\" "
       "score_prize=\"1\"/></BonusGoodClicksParams>",
       false, true, false, 1},
      {"<BonusGoodClicksParams><prize0 bad_clicks_max=\"1\" score_prize=\"9\"/><prize1 bad_clicks_max=\"1\" "
       "score_prize=\"7\"/></BonusGoodClicksParams>",
       false, true, false, 1},
      {"<BonusWithoutTipsParams score_prize=\"0\"/>", false, false, true, 0},
  };
  for (const BonusCase& c : cases) {
    const Loaded l = load("<play_params play_mode=\"by_keys\"" + nep + ">" + c.body + "</play_params>");
    ASSERT_TRUE(l.result) << c.body;
    EXPECT_EQ(l.params.bonus_group_params().enabled, c.group) << c.body;
    EXPECT_EQ(l.params.bonus_good_clicks_params().enabled, c.good) << c.body;
    EXPECT_EQ(l.params.bonus_good_clicks_params().prizes.size(), c.prizes) << c.body;
    EXPECT_EQ(l.params.bonus_without_tips_params().enabled, c.without_tips) << c.body;
  }
  const Loaded l = load("<play_params play_mode=\"by_keys\"" + nep +
                        "><necessary_action title_key=\"t\" dyn_obj_id=\"chest\"/>"
                        "<BonusGroupParams group_size=\"2\" groups_num=\"3\" score_prize=\"-4\"/>"
                        "<BonusGoodClicksParams><prize0 bad_clicks_max=\"1\" score_prize=\"9\"/><prize1 "
                        "bad_clicks_max=\"1\" score_prize=\"7\"/></BonusGoodClicksParams></play_params>");
  EXPECT_EQ(l.params.necessary_action(), (NecessaryAction{"t", "chest"}));
  EXPECT_EQ(l.params.bonus_group_params().group_size, 2u);
  EXPECT_EQ(l.params.bonus_group_params().groups_num, 3u);
  EXPECT_EQ(l.params.bonus_group_params().score_prize, -4);
  // prize0 gave 9 for one bad click and prize1 gave 7 for the same limit: the later entry replaces
  // the earlier.
  EXPECT_EQ(l.params.bonus_good_clicks_params().prizes.at(1), 7);
}

// Returns the bytes that write() produces. Comparing them compares two parameter sets as far as
// they are saved, without naming each field.
std::string body_of(const PlayParams& params) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  params.write(out);
  return std::string(buffer.data(), buffer.size());
}

TEST(PlayParamsTest, StreamBodyRoundTripsWithoutTouchingTheDocumentsVariant) {
  use_default_settings();
  const Loaded l = load("<play_params play_mode=\"by_title\" random_filling_percentage=\"12.5\" "
                        "tasks_list_title_key=\"t/k\"" + nep +
                        "><necessary_objects num=\"1\" output_group=\"1\"/>"
                        "<necessary_action title_key=\"t\" dyn_obj_id=\"chest\"/>"
                        "<BonusGroupParams group_size=\"2\" groups_num=\"3\" score_prize=\"-4\"/>"
                        "<BonusGoodClicksParams><prize0 bad_clicks_max=\"5\" score_prize=\"1\"/><prize1 "
                        "bad_clicks_max=\"1\" score_prize=\"9\"/></BonusGoodClicksParams>"
                        "<BonusWithoutTipsParams score_prize=\"6\"/></play_params>");
  ASSERT_TRUE(l.result) << l.error;
  // The document gives the limit 5 before the limit 1, but the saved pairs are 1 to 9 and then 5
  // to 1. Words are little-endian, so the prize -4 is fc ff ff ff. The sizes are 2 + 3 * 4 = 14, 2
  // + 4 + 2 * 8 = 22 and 2 + 4 = 6.
  const std::string bytes = body_of(l.params);
  // The three bonus records close the body: group, good clicks (ascending), without tips.
  const std::string bonuses("\0\1\2\0\0\0\3\0\0\0\xfc\xff\xff\xff"
                            "\0\1\2\0\0\0\1\0\0\0\x09\0\0\0\5\0\0\0\1\0\0\0"
                            "\0\1\6\0\0\0", 14 + 22 + 6);
  // Must hold before the substr below: with fewer bytes the unsigned subtraction would wrap to a
  // huge position and substr would throw.
  ASSERT_GE(bytes.size(), bonuses.size());
  EXPECT_EQ(bytes.substr(bytes.size() - bonuses.size()), bonuses);

  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  // Starts as a copy of the loaded parameters, so that the read runs over an object that is
  // already filled. It has to replace the generator and bonuses with its own, not write into those
  // of l.params, which the two address comparisons below check. The prizes must also come out
  // equal and not merged with old ones.
  PlayParams back = l.params;
  back.read(in);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(body_of(back), bytes);
  EXPECT_EQ(back.random_filling_percentage(), 12.5f);
  EXPECT_EQ(back.necessary_action(), (NecessaryAction{"t", "chest"}));
  ASSERT_TRUE(std::dynamic_pointer_cast<NecessaryObjectsTitles>(back.necessary_objects()));
  EXPECT_NE(back.necessary_objects(), l.params.necessary_objects());
  EXPECT_NE(&back.bonus_group_params(), &l.params.bonus_group_params());
  EXPECT_EQ(back.bonus_good_clicks_params().prizes, l.params.bonus_good_clicks_params().prizes);
}

// A level's shares, counts and prizes have two ends: at each the document reads; past it, or no
// number, the variant is refused naming the key and the level's file.
TEST(PlayParamsTest, NumbersOutsideTheirEndsRefuseTheVariantByKey) {
  use_default_settings();
  // These pieces leave the play_params element open. A row adds its children, and the loop appends
  // the closing tag.
  const std::string head = "<play_params play_mode=\"by_title\"";
  const std::string titles = "><necessary_objects num=\"1\" output_group=\"1\"/>";
  const struct {
    std::string body;
    const char* key;  // empty: read
  } cases[] = {
      {head + " random_filling_percentage=\"100\" not_everpresent_objects_percentage=\"0\"" + titles, ""},
      {head + " random_filling_percentage=\"100.5\"" + nep + titles, "play_params/@random_filling_percentage"},
      {head + " random_filling_percentage=\"nan\"" + nep + titles, "play_params/@random_filling_percentage"},
      {head + " not_everpresent_objects_percentage=\"-1\"" + titles,
       "play_params/@not_everpresent_objects_percentage"},
      {head + nep + "><necessary_objects num=\"1001\" output_group=\"1\"/>", "play_params/necessary_objects/@num"},
      {head + nep + "><necessary_objects num=\"1\" output_group=\"-1\"/>",
       "play_params/necessary_objects/@output_group"},
      {head + nep + titles + "<BonusGroupParams group_size=\"1000\" groups_num=\"1\" score_prize=\"-1000000000\"/>",
       ""},
      {head + nep + titles + "<BonusGroupParams group_size=\"1001\" groups_num=\"1\" score_prize=\"1\"/>",
       "play_params/BonusGroupParams/@group_size"},
      {head + nep + titles + "<BonusGroupParams group_size=\"1\" groups_num=\"1\" score_prize=\"3e9\"/>",
       "play_params/BonusGroupParams/@score_prize"},
      {head + nep + titles +
           "<BonusGoodClicksParams><prize0 bad_clicks_max=\"1000001\" score_prize=\"1\"/></BonusGoodClicksParams>",
       "play_params/BonusGoodClicksParams/prize0/@bad_clicks_max"},
      {head + nep + titles + "<BonusWithoutTipsParams score_prize=\"1000000001\"/>",
       "play_params/BonusWithoutTipsParams/@score_prize"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const Loaded l = load(c.body + "</play_params>");
    // An empty key marks a document that must load. For the others the message has to contain the
    // full path of the attribute and the file name, so that the level can be corrected from the
    // text alone.
    if (std::string(c.key).empty()) {
      EXPECT_TRUE(l.result) << l.error;
    } else {
      EXPECT_NE(l.error.find(c.key), std::string::npos) << l.error;
      EXPECT_NE(l.error.find("level.xml"), std::string::npos) << l.error;
    }
  }
}

// The saved shares, counts and prizes have the same ends: a damaged one fails the read.
TEST(PlayParamsTest, ADamagedBodyFailsItsRead) {
  use_default_settings();
  const Loaded l = load("<play_params play_mode=\"by_title\" random_filling_percentage=\"12.5\"" + nep +
                        "><necessary_objects num=\"1\" output_group=\"1\"/>"
                        "<BonusGroupParams group_size=\"2\" groups_num=\"3\" score_prize=\"-4\"/>"
                        "<BonusGoodClicksParams><prize0 bad_clicks_max=\"5\" score_prize=\"1\"/>"
                        "</BonusGoodClicksParams><BonusWithoutTipsParams score_prize=\"6\"/></play_params>");
  ASSERT_TRUE(l.result) << l.error;
  const std::string bytes = body_of(l.params);
  // The bonus records close the body: group (14 bytes), good clicks with one prize (14), without
  // tips (6); the shares follow the version and the mode.
  const size_t n = bytes.size(), random_at = 5, nep_at = 9, group_size_at = n - 32, group_prize_at = n - 24,
               bad_clicks_at = n - 14, good_prize_at = n - 10, without_tips_at = n - 4;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    size_t at;
    uint32_t word;
    bool ok;
  } cases[] = {
      {"as saved", random_at, test::float_bits(12.5f), true},
      {"share at its end", nep_at, test::float_bits(100.0f), true},
      {"share NaN", random_at, test::float_bits(nan), false},
      {"share past all", nep_at, test::float_bits(100.5f), false},
      {"group size past a level", group_size_at, 1001u, false},
      {"group size past int", group_size_at, 0xFFFFFFFFu, false},
      {"group prize past a purse", group_prize_at, 3000000000u, false},
      {"bad clicks past counting", bad_clicks_at, 0x80000000u, false},
      {"good clicks prize in debt", good_prize_at, static_cast<uint32_t>(-1000000000), true},
      {"without tips prize past a purse", without_tips_at, 1000000001u, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each row, so that a failed read cannot leave traces for the next one.
    PlayParams back = l.params;
    EXPECT_EQ(test::read_back(test::with_word(bytes, c.at, c.word), [&](io::IStream& in) { back.read(in); }), c.ok);
  }
}

// A key group's count asks for that many objects, as the document's does: one past what a level
// holds (0xFFFFFFFF once read as -1) comes only from damage and fails the read.
TEST(PlayParamsTest, AKeyGroupCountPastALevelFailsTheRead) {
  NecessaryObjectsKeys keys;
  keys.groups.push_back({"ab", ObjKeys(), 3});
  // The title "ab" takes a four-byte length and two characters, which are the 4 + 2 in the sum.
  // The count therefore starts at byte 21.
  const std::string bytes = test::written([&](io::OStream& out) { keys.write(out); });
  // The base (version, count, output group), the version, the list's count, the group's version
  // and its title.
  const size_t num_at = 9 + 1 + 4 + 1 + 4 + 2;
  // Confirms the computed position by finding the count of 3 there. Otherwise a change of layout
  // would let the cases below damage some other field.
  ASSERT_EQ(bytes.substr(num_at, 4), std::string("\3\0\0\0", 4));
  const struct {
    uint32_t word;
    bool ok;
  } cases[] = {{0, true}, {1000, true}, {1001, false}, {0x7FFFFFFFu, false}, {0x80000000u, false}, {0xFFFFFFFFu, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    NecessaryObjectsKeys back;
    std::string reason;
    bool read = false;
    try {
      // With failbit raised as an exception the read throws instead of returning false, which
      // gives the test a reason to look at. read then keeps its initial false.
      read = test::read_back(test::with_word(bytes, num_at, c.word), [&](io::IStream& in) { back.read(in); },
                             io::Stream::failbit);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    EXPECT_EQ(read, c.ok) << reason;
    // The reason must name the key group count exactly when the read is refused, so a failure for
    // some other cause does not pass as the expected one.
    EXPECT_EQ(reason.find("key group count") != std::string::npos, !c.ok) << reason;
    if (read) EXPECT_EQ(back.groups.at(0).num, static_cast<int32_t>(c.word));
  }
}

}  // namespace
}  // namespace varok::game::logic::test
