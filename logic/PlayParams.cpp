/*
 * Fills one play-parameter variant either from the level document or from a binary record, and
 * writes that record. load_xml settles the play mode first, because it decides which generator is
 * built and which further attribute is read; the generator then reads its own element from the
 * node tree and is checked against the object data before the bonuses are read. write and read
 * must agree field by field, including the version bytes between the parts. The image type and the
 * pairs task mode aren't in the record, so read leaves them as they were.
 */
#include "logic/Report.h"
#include "logic/PlayParams.h"

#include "logic/NecessaryObjectsDifferences.h"
#include "logic/NecessaryObjectsImages.h"
#include "logic/NecessaryObjectsKeys.h"
#include "logic/NecessaryObjectsPairs.h"
#include "logic/NecessaryObjectsTitles.h"
#include "logic/XmlValues.h"
#include "logic/StreamHelpers.h"
#include "src/varok/Error.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {

// A level's shares of its places, in percent; its groups and objects, never more than a level could
// hold; a prize within a purse; bad clicks counted over a whole level.
constexpr Range<float> percentages{0.0f, 100.0f};
constexpr Range<unsigned> group_counts{0, 1000};
constexpr Range<int> score_prizes{-1000000000, 1000000000};
constexpr Range<unsigned> click_counts{0, 1000000};

SearchPairsTaskMode search_pairs_task_mode_from_str(const std::string& text) {
  if (text == "titles") return pairs_task_mode_titles;
  if (text == "num") return pairs_task_mode_num;
  throw_runtime_error(SourcePlace{"logic\\PlayParams", __LINE__,
                                  "varok::game::logic::`anonymous-namespace'::search_pairs_task_mode_from_str"},
                      "Wrong task_mode: " + text);
}

ImageType image_type_from_str(const std::string& text) {
  if (text == "contour") return image_type_contour;
  if (text == "icon") return image_type_icon;
  if (text == "part") return image_type_part;
  throw_runtime_error(
      SourcePlace{"logic\\PlayParams", __LINE__, "varok::game::logic::`anonymous-namespace'::image_type_from_str"},
      "Wrong image_type: " + text);
}

}  // namespace

// The three bonus records exist from the start, since the accessors, load_xml and write
// dereference them without a null test.
PlayParams::PlayParams()
    : m_bonus_group_params(std::make_shared<BonusGroupParams>()),
      m_bonus_good_clicks_params(std::make_shared<BonusGoodClicksParams>()),
      m_bonus_without_tips_params(std::make_shared<BonusWithoutTipsParams>()) {}

bool PlayParams::load_xml(const gleam::XmlAttributesReader& reader, const gleam::xml::NodeList* document,
                          const std::string& path, const ObjsDataManager& objs_data) {
  if (!reader.exists(path + "/@play_mode")) return false;
  // From here on members are filled in place, so an exception thrown further down leaves the
  // object partly loaded.
  m_play_mode = play_mode_from_str(reader.value(path + "/@play_mode"));
  m_random_filling_percentage = attribute_float(reader, path + "/@random_filling_percentage", 0, percentages);
  const std::string nep_key = path + "/@not_everpresent_objects_percentage";
  // The missing attribute is only reported; loading goes on.
  if (!reader.exists(nep_key)) {
    report("xml_reader.exists(path + \"/@not_everpresent_objects_percentage\")");
  }
  m_not_everpresent_objects_percentage = attribute_float(reader, nep_key, 0, percentages);
  m_tasks_list_title_key = reader.value(path + "/@tasks_list_title_key");
  // Only these two modes have a title key of their own to fall back on. In the other modes an
  // empty key stays empty.
  if (m_tasks_list_title_key.empty()) {
    if (m_play_mode == search_pairs) m_tasks_list_title_key = "menu/tasks_lists/pairs";
    if (m_play_mode == search_differences) m_tasks_list_title_key = "menu/tasks_lists/differences";
  }

  // A generator from an earlier load is dropped here, before the branches below build the one for
  // the current mode.
  m_necessary_objects.reset();
  if (m_play_mode == by_title) m_necessary_objects = std::make_shared<NecessaryObjectsTitles>();
  // The task mode has to be parsed before the generator is built, because its constructor takes
  // it. An unknown text throws, and by then the old generator is already gone.
  if (m_play_mode == search_pairs) {
    m_pairs_task_mode = search_pairs_task_mode_from_str(reader.value(path + "/@task_mode"));
    m_necessary_objects = std::make_shared<NecessaryObjectsPairs>(m_pairs_task_mode);
  }
  if (m_play_mode == search_differences) m_necessary_objects = std::make_shared<NecessaryObjectsDifferences>();
  // As with pairs, the parsed value goes both to the member and to the generator's constructor.
  if (m_play_mode == by_image) {
    m_image_type = image_type_from_str(reader.value(path + "/@image_type"));
    m_necessary_objects = std::make_shared<NecessaryObjectsImages>(m_image_type);
  }
  if (m_play_mode == by_keys) m_necessary_objects = std::make_shared<NecessaryObjectsKeys>();
  if (m_necessary_objects) {
    // A null document is treated as an empty node list. The static list gives the reference below
    // something that outlives the call.
    static const gleam::xml::NodeList no_document;
    const gleam::xml::NodeList& nodes = document ? *document : no_document;
    // Paths in the node tree begin with the name of the document's root, which the attribute paths
    // leave out. With a root named "level" and the path "play_params3" the generator reads
    // "level/play_params3/necessary_objects".
    const std::string root = nodes.empty() || !nodes.front() ? std::string("root") : nodes.front()->name;
    with_document_file(reader.path(),
                       [&] { m_necessary_objects->read_xml(nodes, root + "/" + path + "/necessary_objects"); });
    // The generator can be checked only once its element has been read. A failed check ends the
    // load, so the necessary action and the bonuses below aren't read.
    if (!m_necessary_objects->is_data_correct(objs_data)) {
      throw_runtime_error(SourcePlace{"logic\\PlayParams", __LINE__, "varok::game::logic::PlayParams::load_xml"},
                          "Объекты задания - не корректны");
    }
  }

  m_necessary_action.title_key = reader.value(path + "/necessary_action/@title_key");
  m_necessary_action.dyn_obj_id = reader.value(path + "/necessary_action/@dyn_obj_id");

  // The attributes are written into the existing record, so a copy of this object that shares the
  // record sees the change. read differs here: it installs new records.
  BonusGroupParams& group = *m_bonus_group_params;
  const std::string g = path + "/BonusGroupParams";
  // The bonus needs all three attributes. If one is missing it is switched off and its numbers are
  // left alone.
  group.enabled = reader.exists(g + "/@group_size") && reader.exists(g + "/@groups_num") &&
                  reader.exists(g + "/@score_prize");
  if (group.enabled) {
    group.group_size = attribute_unsigned(reader, g + "/@group_size", 0, group_counts);
    group.groups_num = attribute_unsigned(reader, g + "/@groups_num", 0, group_counts);
    group.score_prize = attribute_signed_int(reader, g + "/@score_prize", 0, score_prizes);
  }

  BonusGoodClicksParams& good = *m_bonus_good_clicks_params;
  // Prizes are numbered from 0 without gaps, and each needs both attributes: with prize0, prize1
  // and prize3 present, reading stops after prize1.
  for (int i = 0;; ++i) {
    const std::string p = path + "/BonusGoodClicksParams/prize" + std::to_string(i);
    if (!reader.exists(p + "/@bad_clicks_max") || !reader.exists(p + "/@score_prize")) break;
    // The click limit is the map key, so of two prizes with the same limit the later one stays.
    good.prizes[attribute_unsigned(reader, p + "/@bad_clicks_max", 0, click_counts)] =
        attribute_signed_int(reader, p + "/@score_prize", 0, score_prizes);
  }
  // There is no switch in the document for this bonus; having at least one prize enables it.
  good.enabled = !good.prizes.empty();

  BonusWithoutTipsParams& without_tips = *m_bonus_without_tips_params;
  const std::string w = path + "/BonusWithoutTipsParams/@score_prize";
  without_tips.enabled = reader.exists(w);
  if (without_tips.enabled) without_tips.score_prize = attribute_signed_int(reader, w, 0, score_prizes);
  return true;
}

// The lone zero bytes are versions: one for the whole record, one for the necessary action and one
// for each bonus. A field added to one part must be added at the same spot in read.
void PlayParams::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_i32(m_play_mode);
  out.write_f32(m_random_filling_percentage);
  out.write_f32(m_not_everpresent_objects_percentage);
  io::write_value(out, m_necessary_objects);
  out.write_u8(0);
  out.write_string(m_necessary_action.title_key);
  out.write_string(m_necessary_action.dyn_obj_id);
  out.write_string(m_tasks_list_title_key);
  const BonusGroupParams& group = *m_bonus_group_params;
  out.write_u8(0).write_bool(group.enabled).write_u32(group.group_size).write_u32(group.groups_num);
  out.write_i32(group.score_prize);
  const BonusGoodClicksParams& good = *m_bonus_good_clicks_params;
  // The number of prizes goes before them, as read needs it to know where the list ends.
  out.write_u8(0).write_bool(good.enabled).write_u32(static_cast<uint32_t>(good.prizes.size()));
  // The map is walked by rising click limit, so equal prizes give the same bytes whatever order
  // they were added in.
  for (const auto& [bad_clicks_max, prize] : good.prizes) out.write_u32(bad_clicks_max).write_i32(prize);
  const BonusWithoutTipsParams& without_tips = *m_bonus_without_tips_params;
  out.write_u8(0).write_bool(without_tips.enabled).write_i32(without_tips.score_prize);
}

void PlayParams::read(io::IStream& in) {
  in.read_u8();
  m_play_mode = static_cast<PlayMode>(in.read_i32());
  m_random_filling_percentage = in.read_f32_in(percentages, "random filling percentage");
  m_not_everpresent_objects_percentage = in.read_f32_in(percentages, "not everpresent objects percentage");
  io::read_value(in, m_necessary_objects);
  in.read_u8();
  in.read_string(m_necessary_action.title_key);
  in.read_string(m_necessary_action.dyn_obj_id);
  in.read_string(m_tasks_list_title_key);
  // The record is built aside and then swapped in, here and for the two bonuses below, so objects
  // sharing the old one keep their values.
  auto group = std::make_shared<BonusGroupParams>();
  in.read_u8();
  group->enabled = in.read_bool();
  group->group_size = in.read_u32_in(group_counts, "bonus group size");
  group->groups_num = in.read_u32_in(group_counts, "bonus groups");
  group->score_prize = in.read_i32_in(score_prizes, "bonus group prize");
  m_bonus_group_params = group;
  auto good = std::make_shared<BonusGoodClicksParams>();
  in.read_u8();
  good->enabled = in.read_bool();
  uint32_t n = 0;
  // One prize takes 8 bytes, a u32 limit and an i32 prize, so this number must follow any change
  // to the entry in write.
  if (in.read_count(n, 8)) {
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
      const uint32_t bad_clicks_max = in.read_u32_in(click_counts, "bonus bad clicks");
      const int32_t prize = in.read_i32_in(score_prizes, "bonus good clicks prize");
      // The stream is tested again after both reads, so a cut-off or out-of-range entry doesn't
      // end up in the map.
      if (in.ok()) good->prizes[bad_clicks_max] = prize;
    }
  }
  m_bonus_good_clicks_params = good;
  auto without_tips = std::make_shared<BonusWithoutTipsParams>();
  in.read_u8();
  without_tips->enabled = in.read_bool();
  without_tips->score_prize = in.read_i32_in(score_prizes, "bonus without tips prize");
  m_bonus_without_tips_params = without_tips;
}

}  // namespace varok::game::logic
