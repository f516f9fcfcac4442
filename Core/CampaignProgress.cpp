/*
 * Keeps the state of the levels a player has met and works out which levels are open, for three
 * kinds of campaign. The bound campaign says which levels exist. m_levels starts empty, is filled
 * by read or grown by level_info, and may be shorter than the campaign, so a level missing from it
 * counts as not complete. The graph and group kinds work out their open levels afresh at each
 * call, while the random kind draws one level and remembers it. A campaign has to be bound through
 * init or attach before levels can be listed.
 */
#include "Core/CampaignProgress.h"

#include "platform/Random.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"

namespace varok::game::core {

namespace {

Factory<CampaignGraphProgress> graph_progress_factory(CampaignGraphProgress::type_name);
Factory<CampaignGraphGroupsProgress> graph_groups_progress_factory(CampaignGraphGroupsProgress::type_name);
Factory<CampaignRandomLevelProgress> random_level_progress_factory(CampaignRandomLevelProgress::type_name);

// Built at the first call, so it does not depend on the order in which static objects of other
// sources are set up.
LogCategory& progress_log() {
  static LogCategory category("Core.CampaignProgress", log_error_bit);
  return category;
}

template <class List>
bool in_range(const List& list, int position) {
  // With three entries, positions 0 to 2 pass while -1 and 3 fail; an empty list accepts none.
  return position >= 0 && static_cast<size_t>(position) < list.size();
}

// A level never met is not complete.
bool known_complete(const ChapterLevelInfos& levels, size_t chapter, size_t level) {
  // The size tests come first because the stored lists can be shorter than the campaign's, and
  // they stop the indexing before it leaves a list.
  return chapter < levels.size() && level < levels[chapter].size() && levels[chapter][level].complete;
}

// The state of a level of a chapter list, the lists grown to it on first use.
CampaignLevelInfo& grown(ChapterLevelInfos& levels, size_t chapter, size_t level,
                         const CampaignLevelInfo& fresh) {
  // Asking for chapter 2, level 3 of an empty list makes three chapters, the first two without
  // states, and gives the third four copies of fresh. Growing can move the states, so a reference
  // returned earlier must not be used after a later call that grows the lists.
  if (chapter >= levels.size()) levels.resize(chapter + 1);
  std::vector<CampaignLevelInfo>& list = levels[chapter];
  if (level >= list.size()) list.resize(level + 1, fresh);
  return list[level];
}

// The id's numbers in a campaign of chapters with level lists, or false (reported) when the id
// lies outside it.
template <class Chapter>
bool level_inside(const std::vector<Chapter>& chapters, StrDup level_id, int& chapter, int& level) {
  // An id that does not parse leaves here, before the expectation below; that one concerns only
  // numbers outside the campaign.
  if (!parse_level_id2(level_id.view(), chapter, level)) return false;
  if (in_range(chapters, chapter) && in_range(chapters[static_cast<size_t>(chapter)].levels, level)) return true;
  expect_failed("level id inside the campaign");
  return false;
}

// The state of a level of a campaign of plain level lists, grown to on first use; null (reported)
// for an id outside the campaign.
template <class Campaign>
CampaignLevelInfo* listed_level_info(const Campaign* campaign, ChapterLevelInfos& levels, StrDup level_id,
                                     const CampaignLevelInfo& fresh) {
  int chapter = 0;
  int level = 0;
  // The id is checked against the campaign before anything grows, otherwise a stray number in an
  // id would enlarge the saved lists.
  if (!campaign || !level_inside(campaign->chapters(), level_id, chapter, level)) return nullptr;
  return &grown(levels, static_cast<size_t>(chapter), static_cast<size_t>(level), fresh);
}

// The first chapter with a level not complete; -1 when there is none.
template <class Chapter>
int32_t first_open_chapter(const std::vector<Chapter>& chapters, const ChapterLevelInfos& levels) {
  // The loops follow the campaign's lists, not the stored ones, so levels never met are counted as
  // open. A chapter without levels is passed over as if done. If chapter 0 is complete and chapter
  // 1 has one complete level and one never met, the result is 1.
  for (size_t i = 0; i < chapters.size(); ++i)
    for (size_t j = 0; j < chapters[i].levels.size(); ++j)
      if (!known_complete(levels, i, j)) return static_cast<int32_t>(i);
  return -1;
}

// Null comes back both for no campaign and for one of another kind. Only the second is reported
// here, since campaign() has already reported the first.
template <class Campaign>
const Campaign* bound_as(const CampaignBase* campaign, const char* expectation) {
  const auto* typed = dynamic_cast<const Campaign*>(campaign);
  if (campaign && !typed) expect_failed(expectation);
  return typed;
}

}  // namespace

template <class Levels, CampaignType Kind>
void CampaignProgressKind<Levels, Kind>::write(io::OStream& out) const {
  // This byte belongs to the level list layout and is separate from the version the base writes
  // next. The order of the three steps must match read.
  out.write_u8(0);
  CampaignProgressBase::write(out);
  write_level_infos(out, m_levels);
}

template <class Levels, CampaignType Kind>
void CampaignProgressKind<Levels, Kind>::read(io::IStream& in) {
  // The value is dropped; reading it keeps the stream in step with write.
  in.read_u8();
  CampaignProgressBase::read(in);
  read_level_infos(in, m_levels);
}

template <class Levels, CampaignType Kind>
void CampaignProgressKind<Levels, Kind>::init(const CampaignBase& campaign) {
  CampaignProgressBase::init(campaign);
  m_levels.clear();
}

// The member bodies are defined only in this source and the header declares these instances
// extern, so a further kind needs a line in both places or it will not link.
template class CampaignProgressKind<ChapterLevelInfos, campaign_type_graph>;
template class CampaignProgressKind<std::vector<ChapterLevelInfos>, campaign_type_graph_groups>;
template class CampaignProgressKind<ChapterLevelInfos, campaign_type_random_level>;

// --- graph ---

const CampaignGraph* CampaignGraphProgress::campaign_graph() const {
  return bound_as<CampaignGraph>(campaign(), "dynamic_cast<const CampaignGraph*>(&campaign())");
}

// The caller gets a usable reference in every case. For an id without a place in the campaign it
// is the shared detached state, which is reset at the next such request and is not written with
// m_levels.
CampaignLevelInfo& CampaignGraphProgress::level_info(StrDup level_id) {
  CampaignLevelInfo* info = listed_level_info(campaign_graph(), m_levels, level_id, new_level_info());
  return info ? *info : detached_level_info();
}

bool CampaignGraphProgress::level_activated(StrDup level_id, const std::vector<int>& activation) {
  // An empty list is answered before the id is looked at, so even an id that does not parse counts
  // as activated here.
  if (activation.empty()) return true;
  int chapter = 0;
  int level = 0;
  if (!parse_level_id2(level_id.view(), chapter, level)) return false;
  const CampaignGraph* graph = campaign_graph();
  if (!graph || !in_range(graph->chapters(), chapter)) return false;
  const size_t levels = graph->chapters()[static_cast<size_t>(chapter)].levels.size();
  for (int k : activation)
    if (k < 0 || static_cast<size_t>(k) >= levels || !known_complete(m_levels, static_cast<size_t>(chapter), static_cast<size_t>(k)))
      return false;
  return true;
}

// Null means either that no graph campaign is bound or that no level is left. The base's
// on_level_action_done therefore tests for a campaign before it takes null as the end.
const ChapterDescriptor* CampaignGraphProgress::chapter_curr() const {
  const CampaignGraph* graph = campaign_graph();
  const int32_t index = graph ? first_open_chapter(graph->chapters(), m_levels) : -1;
  return index < 0 ? nullptr : &graph->chapters()[static_cast<size_t>(index)];
}

std::vector<StrDup> CampaignGraphProgress::open_levels() {
  std::vector<StrDup> open;
  const CampaignGraph* graph = campaign_graph();
  if (!graph) return open;
  // The search stops after the first chapter that yields a level. A chapter whose remaining levels
  // all wait for others yields none and is passed, so the result can come from a later chapter
  // than chapter_curr.
  for (size_t i = 0; i < graph->chapters().size() && open.empty(); ++i) {
    const ChapterGraphDescriptor& chapter = graph->chapters()[i];
    for (size_t j = 0; j < chapter.levels.size(); ++j) {
      if (known_complete(m_levels, i, j)) continue;
      // Take levels 0, 1 and 2 with activation lists {}, {0} and {0, 1}. With nothing complete
      // only level 0 is open; once it is complete only level 1 is, because level 2 still waits for
      // level 1.
      bool activated = true;
      for (int k : chapter.levels[j].activation_levels)
        activated = activated && k >= 0 && static_cast<size_t>(k) < chapter.levels.size() && known_complete(m_levels, i, static_cast<size_t>(k));
      if (activated) open.push_back(level_id_of(static_cast<int>(i), static_cast<int>(j)));
    }
  }
  return open;
}

// --- graph groups ---

const CampaignGraphGroups* CampaignGraphGroupsProgress::campaign_graph_groups() const {
  return bound_as<CampaignGraphGroups>(campaign(), "dynamic_cast<const CampaignGraphGroups*>(&campaign())");
}

const CampaignLevelInfo* CampaignGraphGroupsProgress::known_level_info(size_t chapter, size_t group, size_t level) const {
  if (chapter >= m_levels.size() || group >= m_levels[chapter].size() || level >= m_levels[chapter][group].size())
    return nullptr;
  return &m_levels[chapter][group][level];
}

CampaignLevelInfo& CampaignGraphGroupsProgress::level_info(StrDup level_id) {
  const CampaignGraphGroups* groups = campaign_graph_groups();
  int chapter = 0;
  int group = 0;
  int level = 0;
  if (!groups || !parse_level_id3(level_id.view(), chapter, group, level)) return detached_level_info();
  const auto& chapters = groups->chapters();
  // Each index is checked before the next test uses it to reach the list one step deeper.
  if (!in_range(chapters, chapter) || !in_range(chapters[static_cast<size_t>(chapter)].groups, group) ||
      !in_range(chapters[static_cast<size_t>(chapter)].groups[static_cast<size_t>(group)].button_descriptor.group_descriptor.levels, level)) {
    expect_failed("level id inside the campaign");
    return detached_level_info();
  }
  const auto c = static_cast<size_t>(chapter);
  const auto g = static_cast<size_t>(group);
  // grown handles two dimensions, so the chapter is made here and the group takes the place of
  // grown's chapter. For chapter 1, group 0, level 2 with nothing met, this gives two chapters,
  // one group in the second and three states in it.
  if (c >= m_levels.size()) m_levels.resize(c + 1);
  if (g >= m_levels[c].size()) m_levels[c].resize(g + 1);
  return grown(m_levels[c], g, static_cast<size_t>(level), new_level_info());
}

const ChapterGraphGroupsDescriptor::Group* CampaignGraphGroupsProgress::group_of(int chapter, int group) const {
  const CampaignGraphGroups* groups = campaign_graph_groups();
  if (!groups || !in_range(groups->chapters(), chapter) || !in_range(groups->chapters()[static_cast<size_t>(chapter)].groups, group)) {
    expect_failed(
        "chapter_index < campaign_().chapters().size() && group_index < "
        "campaign_().chapters()[chapter_index].groups.size()");
    return nullptr;
  }
  return &groups->chapters()[static_cast<size_t>(chapter)].groups[static_cast<size_t>(group)];
}

bool CampaignGraphGroupsProgress::group_complete(int chapter, int group) {
  const ChapterGraphGroupsDescriptor::Group* found = group_of(chapter, group);
  if (!found) return false;
  const auto c = static_cast<size_t>(chapter);
  const auto g = static_cast<size_t>(group);
  // Counts the campaign's levels rather than the stored states, so a group only partly met cannot
  // pass as complete.
  for (size_t j = 0; j < found->button_descriptor.group_descriptor.levels.size(); ++j) {
    const CampaignLevelInfo* info = known_level_info(c, g, j);
    if (!info || !info->complete) return false;
  }
  return true;
}

bool CampaignGraphGroupsProgress::group_open(int chapter, int group) {
  const ChapterGraphGroupsDescriptor::Group* found = group_of(chapter, group);
  if (!found) return false;
  // The named groups belong to the same chapter, and only their completeness matters, not whether
  // they are open themselves. A number the chapter does not have is reported by group_of and keeps
  // this group closed.
  for (int k : found->activation_groups)
    if (!group_complete(chapter, k)) return false;
  return true;
}

const ChapterDescriptor* CampaignGraphGroupsProgress::chapter_curr() const {
  const CampaignGraphGroups* groups = campaign_graph_groups();
  if (!groups) return nullptr;
  for (size_t i = 0; i < groups->chapters().size(); ++i) {
    const auto& chapter_groups = groups->chapters()[i].groups;
    for (size_t g = 0; g < chapter_groups.size(); ++g)
      for (size_t j = 0; j < chapter_groups[g].button_descriptor.group_descriptor.levels.size(); ++j) {
        const CampaignLevelInfo* info = known_level_info(i, g, j);
        if (!info || !info->complete) return &groups->chapters()[i];
      }
  }
  return nullptr;
}

std::vector<StrDup> CampaignGraphGroupsProgress::open_levels() {
  std::vector<StrDup> open;
  const CampaignGraphGroups* groups = campaign_graph_groups();
  if (!groups) return open;
  for (size_t i = 0; i < groups->chapters().size() && open.empty(); ++i) {
    const auto& chapter_groups = groups->chapters()[i].groups;
    for (size_t g = 0; g < chapter_groups.size(); ++g) {
      if (!group_open(static_cast<int>(i), static_cast<int>(g))) continue;
      // Inside an open group the levels have no order among themselves: all those not complete are
      // offered together.
      for (size_t j = 0; j < chapter_groups[g].button_descriptor.group_descriptor.levels.size(); ++j) {
        const CampaignLevelInfo* info = known_level_info(i, g, j);
        if (!info || !info->complete) open.push_back(level_id_of(static_cast<int>(i), static_cast<int>(g), static_cast<int>(j)));
      }
    }
  }
  return open;
}

// --- random level ---

void CampaignRandomLevelProgress::write(io::OStream& out) const {
  CampaignProgressKind::write(out);
  out.write_string(m_chosen_level);
}

void CampaignRandomLevelProgress::read(io::IStream& in) {
  // The choice is taken as it stands, since a progress can be read before its campaign is
  // attached; open_levels checks it later.
  CampaignProgressKind::read(in);
  in.read_string(m_chosen_level);
}

const CampaignRandomLevel* CampaignRandomLevelProgress::campaign_random_level() const {
  return bound_as<CampaignRandomLevel>(campaign(), "dynamic_cast<const CampaignRandomLevel*>(&campaign())");
}

CampaignLevelInfo& CampaignRandomLevelProgress::level_info(StrDup level_id) {
  CampaignLevelInfo* info = listed_level_info(campaign_random_level(), m_levels, level_id, new_level_info());
  return info ? *info : detached_level_info();
}

// Also -1 when no campaign of this kind is bound, so a result of 0 or more guarantees that
// campaign_random_level() is not null. chapter_curr and open_levels rely on this when they
// dereference it.
int32_t CampaignRandomLevelProgress::chapter_curr_index() const {
  const CampaignRandomLevel* random = campaign_random_level();
  return random ? first_open_chapter(random->chapters(), m_levels) : -1;
}

const ChapterDescriptor* CampaignRandomLevelProgress::chapter_curr() const {
  const int32_t index = chapter_curr_index();
  return index < 0 ? nullptr : &campaign_random_level()->chapters()[static_cast<size_t>(index)];
}

bool CampaignRandomLevelProgress::chosen_level_playable() const {
  int chapter = 0;
  int level = 0;
  const CampaignRandomLevel* random = campaign_random_level();
  if (!random || !parse_level_id2(m_chosen_level.view(), chapter, level)) return false;
  // Tested here instead of through level_inside, so that a choice outside the campaign raises no
  // failed expectation; open_levels logs it and draws again.
  if (!in_range(random->chapters(), chapter) || !in_range(random->chapters()[static_cast<size_t>(chapter)].levels, level))
    return false;
  return !known_complete(m_levels, static_cast<size_t>(chapter), static_cast<size_t>(level));
}

// Changes the progress: the level drawn is stored and saved by write, so repeated calls offer the
// same one. Without a campaign an existing choice cannot be judged and is kept.
std::vector<StrDup> CampaignRandomLevelProgress::open_levels() {
  // A choice read from a progress of another campaign, or already played to its end, would be
  // offered for ever: nothing could complete it and clear it.
  if (!m_chosen_level.empty() && m_campaign && !chosen_level_playable()) {
    (progress_log().begin_line() << "a player's progress: the chosen level " << m_chosen_level.str()
                                 << " is no level of the campaign left to play; another is chosen")
        .end();
    // Emptying the choice lets the draw below run in this same call.
    m_chosen_level = StrDup();
  }
  if (m_chosen_level.empty()) {
    const int32_t index = chapter_curr_index();
    if (index >= 0) {
      const ChapterDescriptorArray& chapter = campaign_random_level()->chapters()[static_cast<size_t>(index)];
      // With four levels of which level 1 is complete, the candidates are 0, 2 and 3; a random
      // value of 7 gives 7 % 3 = 1 and so picks level 2.
      std::vector<StrDup> candidates;
      for (size_t j = 0; j < chapter.levels.size(); ++j)
        if (!known_complete(m_levels, static_cast<size_t>(index), j)) candidates.push_back(level_id_of(index, static_cast<int>(j)));
      if (!candidates.empty())
        m_chosen_level = candidates[static_cast<size_t>(platform::rand()) % candidates.size()];
    }
  }
  // Still empty when every level is complete or no campaign of this kind is bound.
  if (m_chosen_level.empty()) return {};
  return {m_chosen_level};
}

void CampaignRandomLevelProgress::on_level_action_done(StrDup level_id, int32_t action_index) {
  // Must run first, because the base advances the action index and may set complete, which the
  // next line reads. In a level of three actions the choice survives actions 0 and 1 and is
  // cleared after action 2. The next draw waits for open_levels.
  CampaignProgressBase::on_level_action_done(level_id, action_index);
  if (level_info(level_id).complete) m_chosen_level = StrDup();
}

}  // namespace varok::game::core
