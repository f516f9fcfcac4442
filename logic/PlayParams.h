#pragma once
// One play-parameter variant of a level: its play mode, how densely the scene is filled, the
// task list's title key, the generator of the objects the task asks for, the necessary action
// and the parameters of the three bonuses.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logic/PlayMode.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::gleam {
class XmlAttributesReader;
namespace xml {
struct Node;
using NodeList = std::vector<std::shared_ptr<Node>>;
}  // namespace xml
}  // namespace varok::gleam

namespace varok::game::logic {

class NecessaryObjects;
class ObjsDataManager;

// An action on a dynamic object that the level requires besides the task elements.
struct NecessaryAction {
  std::string title_key;
  std::string dyn_obj_id;
  friend bool operator==(const NecessaryAction&, const NecessaryAction&) = default;
};

struct BonusGroupParams {
  bool enabled = false;
  uint32_t group_size = 0;
  uint32_t groups_num = 0;
  int32_t score_prize = 0;
};

struct BonusGoodClicksParams {
  bool enabled = false;
  std::map<uint32_t, int32_t> prizes;  // bad_clicks_max -> score_prize
};

struct BonusWithoutTipsParams {
  bool enabled = false;
  int32_t score_prize = 0;
};

enum ImageType : int32_t { image_type_contour = 0, image_type_icon = 1, image_type_part = 2 };
enum SearchPairsTaskMode : int32_t { pairs_task_mode_titles = 0, pairs_task_mode_num = 1 };

class PlayParams {
 public:
  PlayParams();

  // Reads the element at `path` ("play_params", "play_params3"). False, changing nothing, when it
  // has no "/@play_mode". The generator reads its element from the node tree of the same document
  // (may be null: no generator description) and is checked against the object data; the errors
  // of the reading are thrown (runtime errors with the texts the level document reports).
  bool load_xml(const gleam::XmlAttributesReader& reader, const gleam::xml::NodeList* document,
                const std::string& path, const ObjsDataManager& objs_data);

  // u8 0; play mode; the two percentages; the generator as a shared object; the necessary action,
  // the title key and the three bonus records, each with a version byte of its own.
  void write(io::OStream& out) const;
  // The bonus records are read into new ones: a copy shares them with the level document's
  // variant, which must not change.
  void read(io::IStream& in);

  PlayMode play_mode() const { return m_play_mode; }
  float random_filling_percentage() const { return m_random_filling_percentage; }
  float not_everpresent_objects_percentage() const { return m_not_everpresent_objects_percentage; }
  const std::shared_ptr<NecessaryObjects>& necessary_objects() const { return m_necessary_objects; }
  void set_necessary_objects(std::shared_ptr<NecessaryObjects> generator) {
    m_necessary_objects = std::move(generator);
  }
  const NecessaryAction& necessary_action() const { return m_necessary_action; }
  const std::string& tasks_list_title_key() const { return m_tasks_list_title_key; }
  // A person's own task shows its own title while it runs.
  void set_tasks_list_title_key(std::string key) { m_tasks_list_title_key = std::move(key); }
  ImageType image_type() const { return m_image_type; }
  SearchPairsTaskMode pairs_task_mode() const { return m_pairs_task_mode; }
  const BonusGroupParams& bonus_group_params() const { return *m_bonus_group_params; }
  const BonusGoodClicksParams& bonus_good_clicks_params() const { return *m_bonus_good_clicks_params; }
  const BonusWithoutTipsParams& bonus_without_tips_params() const { return *m_bonus_without_tips_params; }
  // Levels and tests built in code give the bonuses without a level document.
  void set_bonus_group_params(const BonusGroupParams& p) { m_bonus_group_params = std::make_shared<BonusGroupParams>(p); }
  void set_bonus_good_clicks_params(const BonusGoodClicksParams& p) {
    m_bonus_good_clicks_params = std::make_shared<BonusGoodClicksParams>(p);
  }
  void set_bonus_without_tips_params(const BonusWithoutTipsParams& p) {
    m_bonus_without_tips_params = std::make_shared<BonusWithoutTipsParams>(p);
  }

 private:
  PlayMode m_play_mode = by_title;
  float m_random_filling_percentage = 0;
  std::shared_ptr<NecessaryObjects> m_necessary_objects;
  NecessaryAction m_necessary_action;
  std::string m_tasks_list_title_key;
  float m_not_everpresent_objects_percentage = 100;
  ImageType m_image_type = image_type_contour;
  SearchPairsTaskMode m_pairs_task_mode = pairs_task_mode_titles;
  std::shared_ptr<BonusGroupParams> m_bonus_group_params;
  std::shared_ptr<BonusGoodClicksParams> m_bonus_good_clicks_params;
  std::shared_ptr<BonusWithoutTipsParams> m_bonus_without_tips_params;
};

}  // namespace varok::game::logic
