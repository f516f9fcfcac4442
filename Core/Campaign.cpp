/*
 * Turns the campaign document into vectors of chapters and answers questions about levels by their
 * position in those vectors. An id carries chapter and level numbers, or chapter, group and level
 * in the grouped kind, and every lookup parses it and checks the numbers before indexing. A miss
 * is answered with a shared empty object, which chapter_of_level then recognises by its address.
 * The document itself is one per process: campaign_xml loads it, and the constructors without
 * arguments read from it.
 */
#include "Core/Campaign.h"

#include <algorithm>

#include "Core/CampaignProgress.h"
#include "platform/Paths.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::core {

namespace {

gleam::ConfigValueReadOnly<std::string> levels_dir_key("levels/@dir", "data/logic/levels");

// Indexed by the CampaignType values, so the order must stay that of the enum.
const char* const campaign_type_names[] = {"empty", "graph", "random_level", "graph_groups"};

struct CampaignDocument {
  gleam::XmlAttributesReader xml;
  // The file it was read from, resolved from the current folder.
  std::string path;
  // Set only after a load has succeeded, so a failed attempt is not taken for a kept document.
  bool loaded = false;
};

// The single document of the process. campaign_xml returns a reference into it, so replacing its
// content also changes what earlier callers see through their references.
CampaignDocument& document() {
  static CampaignDocument doc;
  return doc;
}

// The one empty record that every lookup outside the campaign answers with.
template <class Level>
const Level& empty_level() {
  // One object per Level type, so a lookup that missed can be told by comparing addresses.
  static const Level empty;
  return empty;
}

// Must stay a single object: the grouped campaign compares addresses with it, which keeps a real
// level with an empty action list apart from an id outside the campaign.
const LevelActions& no_actions() {
  static const LevelActions empty;
  return empty;
}

// The chapter's list holds the position: negative numbers were refused by the parse already.
template <class List>
bool holds(const List& list, int position) {
  return position >= 0 && static_cast<size_t>(position) < list.size();
}

// Stops at the first number whose load fails: if chapter2 fails, chapter3 is not tried and two
// chapters result. A chapter's place in the vector therefore equals its number, which the lookups
// by id rely on.
template <class Chapter>
std::vector<Chapter> read_chapters(const gleam::XmlAttributesReader& xml) {
  std::vector<Chapter> chapters;
  for (int i = 0;; ++i) {
    Chapter chapter(i);
    if (!chapter.load(xml, "campaign/chapter" + std::to_string(i))) break;
    chapters.push_back(std::move(chapter));
  }
  return chapters;
}

// The chapter number of an id found inside the campaign.
int leading_chapter(StrDup level_id) { return logic::string_to_vector2i(level_id.view(), false).x; }

}  // namespace

CampaignType campaign_type_from_string(const std::string& text) {
  // The count goes down to 0, so the text "empty" is itself a known name and returns without being
  // logged.
  for (int i = 3; i >= 0; --i)
    if (text == campaign_type_names[i]) return static_cast<CampaignType>(i);
  LogLine line = log_unnamed_error().begin_line();
  line << text;
  line.end();
  return campaign_type_empty;
}

std::string levels_folder() {
  const std::string folder = levels_dir_key.value();
  // Before start-up has synced the configuration the value is empty: the default serves then.
  return folder.empty() ? std::string("data/logic/levels") : folder;
}

const gleam::XmlAttributesReader& campaign_xml() {
  CampaignDocument& doc = document();
  const std::string path = levels_folder() + "/campaign.xml";
  const std::string local = gleam::resource_local_path(path);
  // The file at the resource's local path wins when it exists; otherwise the plain path is loaded.
  const std::string& chosen = !local.empty() && gleam::matching_file_exists(local) ? local : path;
  // Kept for the file it came from: a program that runs from another folder (a test's next
  // program in the same process, whose campaign may be cut short) reads its own.
  const std::string resolved = platform::resolve_path(chosen.empty() || chosen[0] == '/' ? chosen
                                                                                          : platform::current_folder() + "/" + chosen);
  if (doc.loaded && doc.path == resolved) return doc.xml;
  // Cleared before loading, so a throw below leaves loaded false and the next call starts afresh.
  // The previous document is gone by then, even if the new one cannot be read.
  doc = CampaignDocument{};
  // A damaged document would give a campaign of whatever came before the damage: refused.
  if (!doc.xml.load(chosen) || !doc.xml.error().empty())
    throw_runtime_error(SourcePlace{"CampaignBase", __LINE__, "varok::game::core::campaign_xml"}, "Cannot open campaign file");
  doc.path = resolved;
  doc.loaded = true;
  return doc.xml;
}

// Assigns in place: references handed out earlier still refer to the same object, now holding an
// empty reader until the next campaign_xml call.
void forget_campaign_xml() { document() = CampaignDocument{}; }

CampaignBase::CampaignBase(CampaignType kind, const gleam::XmlAttributesReader& xml) : m_kind(kind) {
  const std::string num_fouls_key = "campaign/@num_fouls_for_level";
  if (!xml.exists(num_fouls_key)) expect_failed("xml_reader.exists(num_fouls_key)");
  m_fouls_for_level = logic::attribute_unsigned(xml, num_fouls_key, 0);
  // Groups are numbered from 0 and the first missing number ends them, so a group after a gap is
  // not read.
  for (unsigned i = 0;; ++i) {
    const std::string key = "campaign/@score_group_" + std::to_string(i);
    if (!xml.exists(key)) break;
    // A prize is drawn between the group's ends: their difference must stay within an int.
    const logic::Vector2I pair =
        logic::attribute_vector2i(xml, key, {}, Range<int>{-1000000000, 1000000000}, true);
    // The ends may stand in either order: 500 and 100 are stored as (100, 500). At the widest,
    // -1000000000 to 1000000000, the difference is 2000000000, still below the int limit of
    // 2147483647.
    m_score_groups.push_back({std::min(pair.x, pair.y), std::max(pair.x, pair.y)});
  }
}

CampaignBase::~CampaignBase() = default;

// --- plain lists of levels ---

template <class Chapter>
CampaignOfLevels<Chapter>::CampaignOfLevels(CampaignType kind, const gleam::XmlAttributesReader& xml, const char* outside)
    : CampaignBase(kind, xml), m_chapters(read_chapters<Chapter>(xml)), m_outside(outside) {}

// Ids are made from positions, not read from the document, so inserting a level shifts the ids of
// those after it in its chapter.
template <class Chapter>
std::vector<StrDup> CampaignOfLevels<Chapter>::all_levels() const {
  std::vector<StrDup> ids;
  for (const Chapter& chapter : m_chapters)
    for (size_t j = 0; j < chapter.levels.size(); ++j) ids.push_back(level_id_of(chapter.index(), static_cast<int>(j)));
  return ids;
}

template <class Chapter>
const typename Chapter::Level& CampaignOfLevels<Chapter>::level(StrDup level_id) const {
  int chapter = 0;
  int level_number = 0;
  if (!parse_level_id2(level_id.view(), chapter, level_number)) return empty_level<typename Chapter::Level>();
  // The chapter is tested first because the level list is reached through it; the || keeps a bad
  // chapter number from being used as an index.
  if (!holds(m_chapters, chapter) || !holds(m_chapters[static_cast<size_t>(chapter)].levels, level_number)) {
    expect_failed(m_outside);
    return empty_level<typename Chapter::Level>();
  }
  return m_chapters[static_cast<size_t>(chapter)].levels[static_cast<size_t>(level_number)];
}

template <class Chapter>
const LevelActions& CampaignOfLevels<Chapter>::level_actions(StrDup level_id) const {
  return level(level_id).actions;
}

// Compares the record's address rather than its content, so a level whose record happens to be
// blank still gives its chapter. The id is parsed again only after level has accepted it.
template <class Chapter>
int CampaignOfLevels<Chapter>::chapter_of_level(StrDup level_id) const {
  const typename Chapter::Level& record = level(level_id);
  return &record == &empty_level<typename Chapter::Level>() ? -1 : leading_chapter(level_id);
}

template <class Chapter>
std::string CampaignOfLevels<Chapter>::button_id(StrDup level_id) const {
  return level(level_id).button_id;
}

// The member bodies are in this source file and the header declares these two instances extern, so
// a further chapter type needs a line in both places.
template class CampaignOfLevels<ChapterGraphDescriptor>;
template class CampaignOfLevels<ChapterDescriptorArray>;

// Reads the shared document, so construction can throw as campaign_xml does.
CampaignGraph::CampaignGraph() : CampaignGraph(campaign_xml()) {}

CampaignGraph::CampaignGraph(const gleam::XmlAttributesReader& xml)
    : CampaignOfLevels(campaign_type_graph, xml, "chapter < chapters.size() && level < chapters[chapter].levels_num()") {}

// The progress is returned unbound: CampaignPlayer::new_campaign attaches it to the campaign and
// then calls init.
std::unique_ptr<CampaignProgressBase> CampaignGraph::create_progress() const {
  return std::make_unique<CampaignGraphProgress>();
}

CampaignRandomLevel::CampaignRandomLevel() : CampaignRandomLevel(campaign_xml()) {}

CampaignRandomLevel::CampaignRandomLevel(const gleam::XmlAttributesReader& xml)
    : CampaignOfLevels(campaign_type_random_level, xml,
                       "chapter < chapters.size() && level < chapters[chapter].levels.size()") {}

std::unique_ptr<CampaignProgressBase> CampaignRandomLevel::create_progress() const {
  return std::make_unique<CampaignRandomLevelProgress>();
}

// --- graph groups ---

CampaignGraphGroups::CampaignGraphGroups() : CampaignGraphGroups(campaign_xml()) {}

// Levels lie one step deeper here, inside groups, so their ids need three numbers and the
// two-number lookups of CampaignOfLevels cannot serve.
CampaignGraphGroups::CampaignGraphGroups(const gleam::XmlAttributesReader& xml)
    : CampaignBase(campaign_type_graph_groups, xml), m_chapters(read_chapters<ChapterGraphGroupsDescriptor>(xml)) {}

std::unique_ptr<CampaignProgressBase> CampaignGraphGroups::create_progress() const {
  return std::make_unique<CampaignGraphGroupsProgress>();
}

// The third level in the second group of chapter 0 gets the numbers 0, 1 and 2, each counted from
// 0.
std::vector<StrDup> CampaignGraphGroups::all_levels() const {
  std::vector<StrDup> ids;
  for (const ChapterGraphGroupsDescriptor& chapter : m_chapters)
    for (size_t g = 0; g < chapter.groups.size(); ++g)
      for (size_t k = 0; k < chapter.groups[g].button_descriptor.group_descriptor.levels.size(); ++k)
        ids.push_back(level_id_of(chapter.index(), static_cast<int>(g), static_cast<int>(k)));
  return ids;
}

// The pointer leads into m_chapters, which is not changed after construction, so it holds as long
// as the campaign lives.
const ChapterGraphGroupsDescriptor::Group* CampaignGraphGroups::group_at(int chapter, int group) const {
  if (!holds(m_chapters, chapter) || !holds(m_chapters[static_cast<size_t>(chapter)].groups, group)) {
    expect_failed("chapter < m->chapters.size() && group < m->chapters[chapter].groups.size()");
    return nullptr;
  }
  return &m_chapters[static_cast<size_t>(chapter)].groups[static_cast<size_t>(group)];
}

const LevelActions& CampaignGraphGroups::level_actions(StrDup level_id) const {
  int chapter = 0;
  int group = 0;
  int level = 0;
  if (!parse_level_id3(level_id.view(), chapter, group, level)) return no_actions();
  // Each test indexes through the one before it, so their order matters: chapter, then group, then
  // level.
  if (!holds(m_chapters, chapter) || !holds(m_chapters[static_cast<size_t>(chapter)].groups, group) ||
      !holds(m_chapters[static_cast<size_t>(chapter)].groups[static_cast<size_t>(group)].button_descriptor.group_descriptor.levels, level)) {
    expect_failed(
        "chapter < m->chapters.size() && group < m->chapters[chapter].groups.size() && level < "
        "m->chapters[chapter].groups[group].button_descriptor.group_descriptor.levels.size()");
    return no_actions();
  }
  // The element of the group's level list serves as the action list itself, whereas the plain
  // kinds keep it in the record's actions field.
  return m_chapters[static_cast<size_t>(chapter)]
      .groups[static_cast<size_t>(group)]
      .button_descriptor.group_descriptor.levels[static_cast<size_t>(level)];
}

int CampaignGraphGroups::chapter_of_level(StrDup level_id) const {
  int chapter = 0;
  int group = 0;
  int level = 0;
  if (!parse_level_id3(level_id.view(), chapter, group, level)) return -1;
  // level_actions does the range check here, and also reports an id that lies outside.
  return &level_actions(level_id) != &no_actions() ? chapter : -1;
}

std::string CampaignGraphGroups::button_id(StrDup level_id) const {
  int chapter = 0;
  int group = 0;
  int level = 0;
  if (!parse_level_id3(level_id.view(), chapter, group, level)) return {};
  const ChapterGraphGroupsDescriptor::Group* found = group_at(chapter, group);
  // The button belongs to the group, so the levels of one group share its id.
  return found ? found->button_descriptor.button_id : std::string();
}

StrDup CampaignGraphGroups::group_of_level(StrDup level_id) const {
  int chapter = 0;
  int group = 0;
  int level = 0;
  if (!parse_level_id3(level_id.view(), chapter, group, level)) return {};
  return group_at(chapter, group) ? group_id_of(chapter, group) : StrDup();
}

// A group id has two numbers, hence the two-number parser. The ids built here match those
// all_levels gives the same levels.
std::vector<StrDup> CampaignGraphGroups::group_levels(StrDup group_id) const {
  int chapter = 0;
  int group = 0;
  if (!parse_level_id2(group_id.view(), chapter, group)) return {};
  const ChapterGraphGroupsDescriptor::Group* found = group_at(chapter, group);
  std::vector<StrDup> ids;
  if (!found) return ids;
  for (size_t k = 0; k < found->button_descriptor.group_descriptor.levels.size(); ++k)
    ids.push_back(level_id_of(chapter, group, static_cast<int>(k)));
  return ids;
}

// Text that campaign_type_from_string did not know arrives as campaign_type_empty and ends as
// null, so the result has to be tested before use.
std::unique_ptr<CampaignBase> make_campaign(CampaignType kind, const gleam::XmlAttributesReader& xml) {
  switch (kind) {
    case campaign_type_graph: return std::make_unique<CampaignGraph>(xml);
    case campaign_type_random_level: return std::make_unique<CampaignRandomLevel>(xml);
    case campaign_type_graph_groups: return std::make_unique<CampaignGraphGroups>(xml);
    default: return nullptr;
  }
}

std::vector<std::string> campaign_outline(const CampaignBase& campaign) {
  // The buttons interface is not a base of CampaignBase, so it has to be asked for at run time; a
  // campaign without it gets an empty button name.
  const auto* buttons = dynamic_cast<const campaign::CampaignButtonsInterface*>(&campaign);
  std::vector<std::string> lines;
  for (StrDup id : campaign.all_levels()) {
    std::string line = id.str() + " " + (buttons ? buttons->button_id(id) : std::string()) + ":";
    // The type indexes the name table directly; a level with no actions leaves a line that ends at
    // the colon.
    for (const LevelActionDescriptor& action : campaign.level_actions(id))
      line += std::string(" ") + level_action_type_names[action.type];
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace varok::game::core
