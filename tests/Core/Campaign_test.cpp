/*
 * Checks how campaigns are built from XML documents and how they answer queries about levels. Most
 * tests load a document into an XmlAttributesReader, construct a campaign from it, directly or
 * through make_campaign, and compare ids, buttons, actions and groups with literal values. Rule
 * violations are logged as "EXPECT: ..." lines, so a LogCapture has to be alive before the reading
 * or query whose reports matter. The tests of campaign_xml also change the process's current
 * folder and the kept document, and put both back at the end.
 */
#include "Core/Campaign.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Core/MiniGameType.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

namespace fs = std::filesystem;
using logic::test::LogCapture;

// The path starts at the repository root and not at the current folder, so it holds wherever the
// test program is started from.
std::string fixture(const std::string& name) { return std::string(VAROK_REPOSITORY) + "/tests/data/campaign/" + name; }

gleam::XmlAttributesReader read_document(const std::string& path) {
  gleam::XmlAttributesReader xml;
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
  // returning a reader cannot do. After a failed load the caller still gets the reader, and the
  // path in the message tells which document it was.
  EXPECT_TRUE(xml.load(path)) << path;
  return xml;
}

// The document's own type attribute picks the class to build. The reader is destroyed on return,
// so a campaign that kept a reference to it would be queried after the reader's end.
std::unique_ptr<CampaignBase> campaign_of(const std::string& path) {
  const gleam::XmlAttributesReader xml = read_document(path);
  return make_campaign(campaign_type_from_string(xml.value("campaign/@type")), xml);
}

std::string ids_joined(const std::vector<StrDup>& ids) {
  std::string text;
  // The separator goes in only once there is text, so the ids 0;0 and 0;1 give "0;0 0;1" with no
  // space at either end.
  for (StrDup id : ids) text += (text.empty() ? "" : " ") + id.str();
  return text;
}

// The type is used directly as an index into the table of names, so the result spells the actions
// in list order, such as "dialog game game", and an empty list gives "".
std::string types_of(const LevelActions& actions) {
  std::string text;
  for (const LevelActionDescriptor& action : actions)
    text += (text.empty() ? "" : " ") + std::string(level_action_type_names[action.type]);
  return text;
}

// The cast is to a reference, so a campaign without the buttons interface throws std::bad_cast
// here instead of passing on a null pointer.
std::string button_of(const CampaignBase& campaign, StrDup id) {
  return dynamic_cast<const campaign::CampaignButtonsInterface&>(campaign).button_id(id);
}

// A score group's prize is drawn between its ends: ends past a billion either way (whose difference
// would leave an int), or no number, refuse the campaign naming the key and its file.
TEST(CampaignTest, ScoreGroupEndsPastABillionAreRefused) {
  // The limit is on each end and includes the billion itself: -1000000000 to 1000000000 spans
  // 2000000000, still under the int maximum of 2147483647. "1000000001;0" is refused although its
  // span alone would fit.
  const struct {
    const char* group;
    bool ok;
  } cases[] = {{"-1000000000;1000000000", true}, {"1000000001;0", false}, {"0;-2000000000", false},
               {"0;99999999999", false}};
  testing_support::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    const std::string path = folder / "campaign.xml";
    // The stream is a temporary, closed at the end of this statement, so the whole document is on
    // disk before campaign_of opens it. Each case overwrites the same file.
    std::ofstream(path, std::ios::trunc) << "<root><campaign type=\"random_level\" num_fouls_for_level=\"2\" "
                                         << "score_group_0=\"" << c.group << "\"/></root>";
    LogCapture log;
    try {
      const std::unique_ptr<CampaignBase> campaign = campaign_of(path);
      ASSERT_TRUE(campaign);
      // Reached only when nothing was thrown, so a case that should be refused but loads fails
      // here. The values compared next are those of the single accepted case; a second accepted
      // row would need its own expected pair.
      EXPECT_TRUE(c.ok);
      EXPECT_EQ(campaign->score_groups(), (std::vector<logic::Vector2I>{{-1000000000, 1000000000}}));
    } catch (const ValueError& e) {
      EXPECT_FALSE(c.ok);
      EXPECT_EQ(e.key(), "campaign/@score_group_0");
      EXPECT_EQ(e.file(), path);
    }
  }
}

// What each fixture reads to, and what its reading reports.
TEST(CampaignTest, EachKindReadsItsDocumentUpToTheFirstGap) {
  struct Case {
    const char* file;
    CampaignType kind;
    uint32_t fouls;
    std::vector<logic::Vector2I> score_groups;
    const char* levels;
    std::vector<const char*> reports;  // each said once
  };
  // A report does not end the reading: graph.xml has the string 12 reported as no Vector2I, yet
  // three score groups and four levels are expected. In groups.xml the levels go from chapter 0 to
  // chapter 4, so chapters without levels still take up a number.
  const Case cases[] = {
      {"graph.xml", campaign_type_graph, 4, {{2, 5}, {0, 12}, {1, 3}}, "0;0 0;1 0;2 1;0",
       {"EXPECT: incorrect string for Vector2I: 12", "EXPECT: data_loaded"}},
      {"random.xml", campaign_type_random_level, 2, {{1, 1}}, "0;0 0;1 0;2", {"EXPECT: data_loaded"}},
      {"groups.xml", campaign_type_graph_groups, 0, {}, "0;0;0 0;0;1 4;0;0 4;1;0 4;1;1 4;1;2 4;1;3",
       {"EXPECT: xml_reader.exists(num_fouls_key)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The capture starts before the campaign is built, because the expected reports come from the
    // reading itself.
    LogCapture log;
    const std::unique_ptr<CampaignBase> campaign = campaign_of(fixture(c.file));
    ASSERT_TRUE(campaign);
    EXPECT_EQ(campaign->kind(), c.kind);
    EXPECT_EQ(campaign->fouls_for_level(), c.fouls);
    EXPECT_EQ(campaign->score_groups(), c.score_groups);
    EXPECT_EQ(ids_joined(campaign->all_levels()), c.levels);
    for (const char* report : c.reports) EXPECT_EQ(log.count(report), 1) << report << "\n" << log.text();
    // The total is compared as well, so a report that the case does not list fails the test even
    // when all the listed ones were found.
    EXPECT_EQ(log.count("EXPECT: "), static_cast<int>(c.reports.size())) << log.text();
  }
}

TEST(CampaignTest, LevelQueriesAnswerByIdAndGiveTheSharedEmptyResultOutside) {
  struct Case {
    const char* file;
    const char* id;
    const char* button;
    const char* actions;
    int chapter;
    const char* report;  // "" when the query is inside the campaign
  };
  // These are the texts of the failed conditions as they appear in the log. Rewording a condition
  // in the campaign code means changing its string here too.
  const char* graph_outside = "EXPECT: chapter < chapters.size() && level < chapters[chapter].levels_num()";
  const char* random_outside = "EXPECT: chapter < chapters.size() && level < chapters[chapter].levels.size()";
  const char* group_outside = "EXPECT: chapter < m->chapters.size() && group < m->chapters[chapter].groups.size()";
  const char* negative2 = "EXPECT: v.x() >= 0 && v.y() >= 0";
  const char* negative3 = "EXPECT: v.x() >= 0 && v.y() >= 0 && v.z() >= 0";
  // Spaces inside an id are accepted, as in " 1; 0". The id -4294967296 is minus two to the 32nd:
  // cut to 32 bits it would become 0 and pass for level 0;0, so its row expects the
  // negative-number report.
  const Case cases[] = {
      {"graph.xml", "0;0", "b00", "dialog game game", 0, ""},
      {"graph.xml", "0;1", "b01", "", 0, ""},
      {"graph.xml", "0;2", "b02", "dialog game", 0, ""},
      {"graph.xml", " 1; 0", "b10", "comics scenario_action mini_game animation_a3d", 1, ""},
      {"graph.xml", "0;3", "", "", -1, graph_outside},
      {"graph.xml", "2;0", "", "", -1, graph_outside},
      {"graph.xml", "99999999999;0", "", "", -1, graph_outside},
      {"graph.xml", "-1;0", "", "", -1, negative2},
      {"graph.xml", "0;-1", "", "", -1, negative2},
      {"graph.xml", "-4294967296;0", "", "", -1, negative2},
      {"random.xml", "0;0", "r00", "game", 0, ""},
      {"random.xml", "0;2", "r02", "", 0, ""},
      {"random.xml", "0;3", "", "", -1, random_outside},
      {"random.xml", "0;-2", "", "", -1, negative2},
      {"groups.xml", "4;1;3", "gb41", "comics", 4, ""},
      {"groups.xml", "0;0;1", "gb00", "dialog game", 0, ""},
      {"groups.xml", "0;1;0", "gb01", "", -1, ""},
      {"groups.xml", "4;2;0", "", "", -1, group_outside},
      {"groups.xml", "9;0;0", "", "", -1, group_outside},
      {"groups.xml", "4;1;-1", "", "", -1, negative3},
      {"groups.xml", "-4;1;0", "", "", -1, negative3},
  };
  std::map<std::string, std::unique_ptr<CampaignBase>> campaigns;
  for (const char* file : {"graph.xml", "random.xml", "groups.xml"}) {
    // Takes up the reports made while reading, so that the captures in the loop below hold only
    // what the queries log.
    LogCapture quiet;
    campaigns[file] = campaign_of(fixture(file));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.id);
    const CampaignBase& campaign = *campaigns[c.file];
    LogCapture log;
    const StrDup id(c.id);
    EXPECT_EQ(button_of(campaign, id), c.button);
    EXPECT_EQ(types_of(campaign.level_actions(id)), c.actions);
    EXPECT_EQ(campaign.chapter_of_level(id), c.chapter);
    // Three outcomes: a named report must be in the log, a level that was found must leave no
    // report, and a row with chapter -1 and no report leaves the log unchecked. The last is
    // groups.xml 0;1;0, whose group has a button but no levels.
    if (*c.report != 0)
      EXPECT_TRUE(log.has(c.report)) << log.text();
    else if (c.chapter >= 0)
      EXPECT_FALSE(log.has("EXPECT: ")) << log.text();
  }
  // Every id outside shares one empty list: nothing was made for it.
  const CampaignBase& graph = *campaigns["graph.xml"];
  LogCapture quiet;
  // Addresses are compared, not contents. The two ids fail different checks, one for a negative
  // number and one for its range, and must still end at the same list.
  EXPECT_EQ(&graph.level_actions(StrDup("-1;0")), &graph.level_actions(StrDup("7;7")));
  EXPECT_EQ(&graph.level_actions(StrDup("0;1")), &graph.level_actions(StrDup("0;1")));
}

TEST(CampaignTest, ChaptersKeepTheirPicturesStartLevelsAndActivations) {
  LogCapture quiet;
  // Built as the concrete class, since chapters() and level() are called on it below.
  const CampaignGraph graph(read_document(fixture("graph.xml")));
  // ASSERT, because the lines below index the chapters without a check and would read past the end
  // of a shorter list.
  ASSERT_EQ(graph.chapters().size(), 2u);
  EXPECT_EQ(graph.chapters()[0].background(), "c0");
  EXPECT_EQ(graph.chapters()[0].animation_path(), "");
  EXPECT_EQ(graph.chapters()[1].animation_path(), "anim/a.a3d");
  EXPECT_EQ(graph.chapters()[0].start_level_auto(), StrDup("0;0"));
  EXPECT_TRUE(graph.chapters()[1].start_level_auto().empty());
  EXPECT_EQ(graph.level(StrDup("0;0")).activation_levels, std::vector<int>{2});
  EXPECT_EQ(graph.level(StrDup("0;2")).activation_levels, (std::vector<int>{0, 1}));

  const CampaignRandomLevel random(read_document(fixture("random.xml")));
  EXPECT_EQ(random.chapters().at(0).start_level_auto(), StrDup("0;0"));

  const CampaignGraphGroups groups(read_document(fixture("groups.xml")));
  ASSERT_EQ(groups.chapters().size(), 5u);
  // Two numbers: never the id of one of the chapter's levels.
  EXPECT_EQ(groups.chapters()[0].start_level_auto(), StrDup("0;0"));
  // Group 1 of chapter 0 exists with an activation but without levels, so a group's place in the
  // list does not depend on having any.
  EXPECT_EQ(groups.chapters()[0].groups[1].activation_groups, std::vector<int>{0});
  EXPECT_TRUE(groups.chapters()[0].groups[1].button_descriptor.group_descriptor.levels.empty());
  EXPECT_EQ(groups.chapters()[4].groups[1].activation_groups, (std::vector<int>{0, 1}));
}

TEST(CampaignTest, GroupsShareTheirButtonAndListTheirLevels) {
  // The lambda confines the first capture to the reading. Once it returns, `log` starts empty and
  // the later check for "EXPECT: " covers the group queries alone.
  const CampaignGraphGroups groups = [] {
    LogCapture quiet;
    return CampaignGraphGroups(read_document(fixture("groups.xml")));
  }();
  LogCapture log;
  // A group's id is spelled with a space after the semicolon, a level's without. group_levels
  // accepts both spellings, as the next two checks show.
  EXPECT_EQ(groups.group_of_level(StrDup("4;1;3")), StrDup("4; 1"));
  EXPECT_EQ(ids_joined(groups.group_levels(StrDup("4; 1"))), "4;1;0 4;1;1 4;1;2 4;1;3");
  EXPECT_EQ(ids_joined(groups.group_levels(StrDup("4;1"))), "4;1;0 4;1;1 4;1;2 4;1;3");
  // An existing group without levels gives an empty list and no report, unlike the ids in the loop
  // below, which lie outside. The log is checked before that loop, so reports made there do not
  // matter.
  EXPECT_EQ(ids_joined(groups.group_levels(StrDup("0; 1"))), "");
  EXPECT_EQ(groups.button_id(StrDup("4;1;0")), groups.button_id(StrDup("4;1;2")));
  EXPECT_FALSE(log.has("EXPECT: ")) << log.text();
  for (const char* outside : {"0; 2", "5; 0", "0; -1"}) {
    EXPECT_TRUE(groups.group_levels(StrDup(outside)).empty()) << outside;
    EXPECT_TRUE(groups.group_of_level(StrDup(std::string(outside) + ";0")).empty()) << outside;
  }
}

TEST(CampaignTest, ActionsKeepTheirKindsData) {
  LogCapture quiet;
  const CampaignGraph graph(read_document(fixture("graph.xml")));
  const LevelActions& first = graph.level_actions(StrDup("0;0"));
  // at() throws on a list that is too short and the reference cast throws on data of another
  // class, so reaching the field checks already proves the position and kind. The references point
  // into `graph`, which has to outlive them.
  const auto& intro = dynamic_cast<const LevelActionData_Dialog&>(*first.at(0).data);
  EXPECT_EQ(intro.id, "d0");
  EXPECT_EQ(intro.background_level, "");
  EXPECT_EQ(intro.need_for_open, (std::vector<uint32_t>{7, 9}));
  EXPECT_EQ(dynamic_cast<const LevelActionData_Game&>(*first.at(1).data).fname, "garden/garden");
  EXPECT_EQ(dynamic_cast<const LevelActionData_Dialog&>(*graph.level_actions(StrDup("0;2")).at(0).data).background_level,
            "/dialogs/bg");
  const LevelActions& kinds = graph.level_actions(StrDup("1;0"));
  const auto& comics = dynamic_cast<const LevelActionData_Comics&>(*kinds.at(0).data);
  EXPECT_EQ(comics.images_folder + "|" + comics.fragments_skin_path, "f|s");
  const auto& scenario = dynamic_cast<const LevelActionData_ScenarioAction&>(*kinds.at(1).data);
  EXPECT_EQ(scenario.id + "|" + scenario.image, "s1|i");
  const auto& mini = dynamic_cast<const LevelActionData_MiniGame&>(*kinds.at(2).data);
  // The action keeps the mini game's type as a name; it becomes a number only through this lookup.
  EXPECT_EQ(gui::mini_game_type_from_name(mini.mini_game_type), 2);
  EXPECT_EQ(mini.id, "m");
  EXPECT_EQ(dynamic_cast<const LevelActionData_animation_a3d&>(*kinds.at(3).data).id, "a3");
}

TEST(CampaignTest, FirstGameActionOfALevel) {
  LogCapture quiet;
  const CampaignGraph graph(read_document(fixture("graph.xml")));
  // The result is an index into the action list: "0;0" holds dialog, game, game, so its first game
  // is at 1. Both an empty list (0;1) and a list with no game in it (1;0) give 0xFFFFFFFF, which
  // must be ruled out before indexing.
  const struct {
    const char* id;
    uint32_t first;
  } cases[] = {{"0;0", 1}, {"0;2", 1}, {"0;1", 0xFFFFFFFFu}, {"1;0", 0xFFFFFFFFu}};
  for (const auto& c : cases) EXPECT_EQ(level_first_game_action(graph.level_actions(StrDup(c.id))), c.first) << c.id;
}

TEST(CampaignTest, KindNamesAreExactAndAnythingElseIsEmpty) {
  // The word "empty" and an unknown name give the same kind; only the log tells them apart. Case
  // matters, so "Graph" counts as unknown.
  const struct {
    const char* name;
    CampaignType kind;
    bool logged;
  } cases[] = {{"graph", campaign_type_graph, false},
               {"random_level", campaign_type_random_level, false},
               {"graph_groups", campaign_type_graph_groups, false},
               {"empty", campaign_type_empty, false},
               {"Graph", campaign_type_empty, true},
               {"", campaign_type_empty, true}};
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(campaign_type_from_string(c.name), c.kind) << c.name;
    EXPECT_EQ(log.text().empty(), !c.logged) << c.name << ": " << log.text();
  }
  // The empty kind yields a null pointer and not an empty campaign, which is why the tests assert
  // the result of campaign_of before using it.
  EXPECT_EQ(make_campaign(campaign_type_empty, gleam::XmlAttributesReader()), nullptr);
}

// A bad value stops the reading with an error that names what and where.
TEST(CampaignTest, BadDocumentsStopWithTheirError) {
  // Each message is searched for as a part of the error's text. The last two rows therefore share
  // one body: one looks for what went wrong, the other for the path where it did.
  const struct {
    const char* body;  // inside chapter0
    const char* message;
  } cases[] = {
      {R"(<level0 level_button_id="b"><action0 type="Dialog" id="d"/></level0>)",
       "Did not find type: Dialog LevelAction::path = campaign/chapter0/level0/action0"},
      {R"(<level0 level_button_id="b"><action0 type="dialog" id="d" need_for_open_0="x"/></level0>)",
       "Cannot convert value to UInt"},
      {R"(<level0 level_button_id="b" level_for_activation_0="one"/>)", "Cannot convert value to Int"},
      {R"(<level0 level_button_id="b" level_for_activation_0="one"/>)", "campaign/chapter0/level0/@level_for_activation_0"},
  };
  testing_support::TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    std::ofstream(folder / "campaign.xml", std::ios::trunc)
        << R"(<root><campaign type="graph" num_fouls_for_level="1"><chapter0 background="c">)" << c.body
        << "</chapter0></campaign></root>";
    LogCapture quiet;
    try {
      CampaignGraph campaign(read_document(folder / "campaign.xml"));
      // Reached only if the constructor accepted the bad document. ADD_FAILURE records the failure
      // without throwing, so the loop goes on to the next case.
      ADD_FAILURE() << "read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  gleam::XmlAttributesReader start;
  std::ofstream(folder / "start.xml", std::ios::trunc) << R"(<root><campaign type="graph"><chapter0 background="c" start_level_auto="first"/></campaign></root>)";
  start.load(folder / "start.xml");
  LogCapture quiet;
  // The constructor is called directly, so the document's "graph" type does not choose the class.
  // The error comes from start_level_auto, where "first" is not a number.
  EXPECT_THROW(CampaignRandomLevel{start}, std::domain_error);
}

// The document is found under the levels folder; a missing or damaged one is refused each time.
TEST(CampaignTest, TheDocumentComesFromTheLevelsFolder) {
  testing_support::TempFolder folder;
  const fs::path old = fs::current_path();
  // campaign_xml looks under the current folder, so the test moves into an empty one. The document
  // kept from earlier use in the same process is then dropped.
  fs::current_path(folder.path());
  forget_campaign_xml();
  LogCapture quiet;
  // Turns each attempt into text, so that a refusal and a success can be compared in the same way.
  // An exception not derived from std::runtime_error passes through and fails the test.
  auto message_of_load = [] {
    try {
      campaign_xml();
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("loaded");
  };
  EXPECT_EQ(message_of_load(), "Cannot open campaign file");
  fs::create_directories(folder / "data/logic/levels");
  // Cut off inside an attribute, so the file exists but cannot be parsed. It is refused with the
  // same message as an absent one.
  std::ofstream(folder / "data/logic/levels/campaign.xml") << R"(<root><campaign type="graph"><chapter0 background=)";
  EXPECT_EQ(message_of_load(), "Cannot open campaign file");
  // No forget_campaign_xml() comes before the next attempt: a failed load must not be remembered,
  // or the repaired file would never be read.
  std::ofstream(folder / "data/logic/levels/campaign.xml", std::ios::trunc) << R"(<root><campaign type="graph"/></root>)";
  EXPECT_EQ(message_of_load(), "loaded");
  EXPECT_EQ(campaign_xml().value("campaign/@type"), "graph");
  // With the file gone, the next load can succeed only from the kept document.
  fs::remove(folder / "data/logic/levels/campaign.xml");
  EXPECT_EQ(message_of_load(), "loaded") << "kept once read";
  forget_campaign_xml();
  fs::current_path(old);
}

// The document kept is the one of the folder at hand: a program started from another folder in the
// same process (a test's, whose campaign is cut short) reads its own, and the first folder's is
// read again on the way back.
TEST(CampaignTest, AProgramInAnotherFolderReadsItsOwnDocument) {
  testing_support::TempFolder first;
  testing_support::TempFolder second;
  for (const auto& [folder, type] : {std::pair{&first, "graph"}, std::pair{&second, "random_level"}}) {
    fs::create_directories(*folder / "data/logic/levels");
    std::ofstream(*folder / "data/logic/levels/campaign.xml") << "<root><campaign type=\"" << type << "\"/></root>";
  }
  const fs::path old = fs::current_path();
  forget_campaign_xml();
  // Nothing is forgotten between the steps, so the change of folder alone has to bring the other
  // document. The differing types show which one was returned.
  for (const auto& [folder, type] : {std::pair{&first, "graph"}, std::pair{&second, "random_level"},
                                     std::pair{&first, "graph"}}) {
    fs::current_path(folder->path());
    EXPECT_EQ(campaign_xml().value("campaign/@type"), type) << folder->path();
  }
  // Drops the temporary folder's document before going back, so that later tests in this process
  // start without it.
  forget_campaign_xml();
  fs::current_path(old);
}

// The demo campaign: three chapters, the nine demo levels, every kind of action, and a game
// action for each level folder it names.
TEST(CampaignTest, TheDemoCampaignPlaysEveryDemoLevel) {
  const std::string levels = std::string(VAROK_REPOSITORY) + "/data/logic/levels";
  // Unlike the fixtures, the demo campaign has to read without a single report, so the capture
  // covers its loading.
  LogCapture log;
  const std::unique_ptr<CampaignBase> campaign = campaign_of(levels + "/campaign.xml");
  ASSERT_TRUE(campaign);
  EXPECT_FALSE(log.has("EXPECT: ")) << log.text();
  EXPECT_EQ(campaign->kind(), campaign_type_graph);
  const auto& graph = dynamic_cast<const CampaignGraph&>(*campaign);
  EXPECT_EQ(graph.chapters().size(), 3u);
  EXPECT_EQ(graph.chapters()[0].start_level_auto(), StrDup("0;0"));
  EXPECT_GT(campaign->fouls_for_level(), 0u);
  EXPECT_FALSE(campaign->score_groups().empty());
  std::set<int> kinds;
  std::set<std::string> games;
  for (StrDup id : campaign->all_levels()) {
    for (const LevelActionDescriptor& action : campaign->level_actions(id)) {
      kinds.insert(action.type);
      // The type is checked before the cast below, which would throw on the data of another kind
      // of action.
      if (action.type != level_action_game) continue;
      const std::string fname = dynamic_cast<const LevelActionData_Game&>(*action.data).fname;
      games.insert(fname);
      // The name is a path relative to the levels folder without its extension, so ".xml" is added
      // to find the file.
      EXPECT_TRUE(fs::is_regular_file(levels + "/" + fname + ".xml")) << fname;
    }
  }
  // Compared with the count of action types, so a new type also needs an action in the demo
  // campaign for this to pass.
  EXPECT_EQ(kinds.size(), static_cast<size_t>(level_action_types_count));
  // A set counts a repeated name once, so nine here means nine different level files, not merely
  // nine game actions.
  EXPECT_EQ(games.size(), 9u);
  EXPECT_EQ(campaign->all_levels().size(), 9u);
}

}  // namespace
}  // namespace varok::game::core
