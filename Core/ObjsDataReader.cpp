#include "Core/ObjsDataReader.h"

#include <mutex>

#include "Core/ObjsFromImages.h"
#include "framework/app/GleamAppBase.h"
#include "src/varok/gleam/ResourcePaths.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/media/PakInterface.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/PakIFStream.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::core {

using logic::AnimatedObjData;
using logic::CompoundObjData;
using logic::DynamicObjData;
using logic::LightSourcePresentationData;
using logic::ObjData;
using logic::PresentationData;
using logic::ShadowData;
using logic::StaticObjData;
using logic::report_expect;

namespace {

// How many times a presentation's picture was scaled: a hundredth to a hundred times covers any
// picture that still shows and fits a scene.
constexpr Range<float> scaling_factors{0.01f, 100.0f};

gleam::ConfigValueReadOnly<std::string> objects_folder_key("data/@objects_folder", "data\\Logic\\Objects");
gleam::ConfigValueReadOnly<std::string> objects_images_folder_key("data/@objects_images_folder",
                                                                  "data\\Gui\\Objects");

// Before start-up has synced the configuration the values are empty: the defaults serve then.
std::string configured(const gleam::ConfigValueReadOnly<std::string>& value, const char* fallback) {
  const std::string text = value.value();
  return text.empty() ? std::string(fallback) : text;
}

std::string record_element(int n) { return "obj" + std::to_string(n); }

template <class Map, class Record>
std::shared_ptr<Record> stored_in(const Map& map, StrDup name) {
  auto it = map.find(name);
  return it == map.end() ? std::shared_ptr<Record>() : it->second;
}

struct PicturePaths {
  std::mutex mutex;
  std::map<std::string, std::string> resolved;
  bool pending_shown = false;
};

// Pictures are loaded on the level's loading thread too.
PicturePaths& picture_paths() {
  static PicturePaths paths;
  return paths;
}

}  // namespace

std::string object_picture_path(const std::string& objects_folder, const std::string& name) {
  const std::string data_file = objects_folder + "/" + name;
  const std::string user_folder = Gleam::GetAppDataFolder();
  // The per-user folder is part of the key: it changes when another product's folder is set.
  const std::string key = user_folder + '\n' + data_file;
  PicturePaths& paths = picture_paths();
  bool pending_shown = false;
  {
    std::lock_guard lock(paths.mutex);
    auto found = paths.resolved.find(key);
    if (found != paths.resolved.end()) return found->second;
    pending_shown = paths.pending_shown;
  }
  // An import waiting for its level's save is shown while the level is edited.
  const std::string pending = pending_shown ? lib::objs_from_images::pending_root(user_folder) : std::string();
  std::string resolved = pending.empty() ? data_file : gleam::user_copy_or_data(pending, data_file);
  if (resolved == data_file) resolved = gleam::user_copy_or_data(user_folder, data_file);
  std::lock_guard lock(paths.mutex);
  return paths.resolved.try_emplace(key, std::move(resolved)).first->second;
}

void forget_object_picture_paths() {
  PicturePaths& paths = picture_paths();
  std::lock_guard lock(paths.mutex);
  paths.resolved.clear();
}

void show_pending_object_pictures(bool shown) {
  PicturePaths& paths = picture_paths();
  std::lock_guard lock(paths.mutex);
  paths.pending_shown = shown;
  paths.resolved.clear();
}

ObjsDataReader::ObjsDataReader()
    : m_data(std::make_shared<logic::ObjsDataManager::Data>()),
      m_names(std::make_unique<LevelDataNames>()),
      m_objects_folder(configured(objects_folder_key, "data\\Logic\\Objects")),
      m_objects_images_folder(configured(objects_images_folder_key, "data\\Gui\\Objects")) {
  m_data->representation_exists = [this](const std::string& name, int type) {
    if (type == logic::representation_contour) return true;
    return static_cast<bool>(image_representation(name, type, true));
  };
}

ObjsDataReader::~ObjsDataReader() {
  // The data outlives the reader while a manager shares it: its callback must not reach back.
  m_data->representation_exists = nullptr;
  m_names.reset();
  save_masks_when_cheating();
}

std::string ObjsDataReader::file_in_objects_folder(const std::string& name) const {
  return m_objects_folder + "/" + name;
}

void ObjsDataReader::scale(PresentationData& presentation) const {
  auto it = m_scalings.find(presentation.id.str());
  if (it != m_scalings.end()) presentation.apply_scale(it->second);
}

StrDup ObjsDataReader::read_presentation(const gleam::XmlAttributesReader& reader, const std::string& path) {
  auto presentation = std::make_shared<PresentationData>();
  if (!presentation->read_xml(reader, path)) return {};
  auto& table = m_data->presentations;
  auto it = table.find(presentation->id);
  if (it == table.end()) {
    scale(*presentation);
    table.emplace(presentation->id, presentation);
  } else {
    it->second->assign_from(*presentation);
    scale(*it->second);
  }
  return presentation->id;
}

StrDup ObjsDataReader::collect_presentation(const gleam::XmlAttributesReader& reader, const std::string& path,
                                            PresentationDataList& collected) const {
  auto presentation = std::make_shared<PresentationData>();
  if (!presentation->read_xml(reader, path)) return {};
  scale(*presentation);
  collected.push_back(presentation);
  return presentation->id;
}

void ObjsDataReader::reread(bool with_masks) {
  ProfileBlock profile("ObjsDataReader::reread()");
  m_contour_images.clear();
  read_scalings();
  read_common_static_objs();
  read_common_animated_objs();
  read_common_compound_objs();
  read_common_shadows();
  read_light_sources(file_in_objects_folder("light_sources.xml"));
  if (with_masks) read_masks();
}

void ObjsDataReader::read_scalings() {
  std::map<std::string, float> scalings;
  const std::string path = file_in_objects_folder("scalings.dat");
  if (p_FileExists(path.c_str())) {
    // A damaged file gives what was read before the damage, never an exception.
    gleam::PakIFStream in;
    in.set_exceptions(0);
    in.open(path);
    in.read_u8();
    uint32_t count = 0;
    // A pair takes at least its 4-byte name length and its 4-byte factor.
    if (in.ok() && in.read_count(count, 8)) {
      for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (!in.read_string(name)) break;
        // A factor scales a presentation's junction; NaN, none or one past a hundred times either
        // way is damage, and ends the pairs read as the file's other damage does.
        const float factor = in.read_f32_in(scaling_factors, "scaling factor");
        if (!in.ok()) break;
        scalings[name] = factor;
      }
    }
  }
  m_scalings.swap(scalings);
}

void ObjsDataReader::load_static_objs(const gleam::XmlAttributesReader& reader, ObjDataList& objs,
                                      PresentationDataList& presentations) const {
  ProfileBlock profile("ObjsDataReader::load_static_objs()");
  for (int n = 0;; ++n) {
    const std::string element = record_element(n);
    if (!reader.exists(element + "/name/@value")) break;
    auto record = std::make_shared<StaticObjData>();
    PresentationDataList own;
    record->read_xml(reader, element, [this, &own](const gleam::XmlAttributesReader& r, const std::string& path) {
      return collect_presentation(r, path, own);
    });
    if (record->name.empty()) report_expect("!obj_data->name.empty()");
    if (record->states.empty()) report_expect("!obj_data->states.empty()");
    objs.push_back(record);
    presentations.insert(presentations.end(), own.begin(), own.end());
  }
}

void ObjsDataReader::read_common_static_objs() {
  const std::string file_path = file_in_objects_folder("Static.xml");
  if (!p_FileExists(file_path.c_str())) report_expect("p_FileExists(file_path.c_str())");
  gleam::XmlAttributesReader reader;
  if (!reader.load(file_path)) return;
  ObjDataList objs;
  PresentationDataList presentations;
  load_static_objs(reader, objs, presentations);
  for (const ObjDataPtr& record : objs) add_obj_data(record);
  for (const PresentationDataPtr& presentation : presentations) add_presentation_data(presentation);
}

ObjDataPtr ObjsDataReader::read_obj_in_place(const gleam::XmlAttributesReader& reader, const std::string& element,
                                             const ObjDataPtr& fresh_of_kind) {
  const StrDup name(reader.value(element + "/name/@value"));
  ObjDataPtr stored = stored_in<decltype(m_data->objs), ObjData>(m_data->objs, name);
  // Read into a new record and copied in only once the whole record has been read, so that a
  // record that fails half-way leaves the stored one as it was.
  ObjDataPtr fresh = stored ? stored->new_of_same_kind() : fresh_of_kind;
  fresh->read_xml(reader, element, [this](const gleam::XmlAttributesReader& r, const std::string& path) {
    return read_presentation(r, path);
  });
  if (stored) {
    stored->assign_all(*fresh);
    return stored;
  }
  m_data->objs.emplace(name, fresh);
  return fresh;
}

void ObjsDataReader::read_kind_presentations(const gleam::XmlAttributesReader& reader, const std::string& element,
                                             const ObjData& record) {
  auto check = [&](const std::string& path) {
    if (read_presentation(reader, path).empty()) report_expect("!pres_name.empty()");
  };
  if (const auto* animated = dynamic_cast<const AnimatedObjData*>(&record)) {
    for (size_t i = 0; i < animated->anims.steps.size(); ++i) {
      const std::string state = element + "/AnimatedObj/state" + std::to_string(i);
      check(state + "/presentation");
      if (reader.exists(state + "/animation/@file_name")) check(state + "/animation");
    }
  } else if (const auto* compound = dynamic_cast<const CompoundObjData*>(&record)) {
    check(element + "/CompoundObj/presentation");
    for (size_t i = 0; i < compound->parts.size(); ++i)
      check(element + "/CompoundObj/state" + std::to_string(i) + "/presentation");
  }
}

void ObjsDataReader::read_common_animated_objs() {
  const std::string file_path = file_in_objects_folder("Animated.xml");
  if (!p_FileExists(file_path.c_str())) report_expect("p_FileExists(file_path.c_str())");
  gleam::XmlAttributesReader reader;
  if (!reader.load(file_path))
    throw_runtime_error(SourcePlace{__FILE__, __LINE__, "varok::game::core::ObjsDataReader::read_common_animated_objs"},
                        "Cannot open" + file_path);
  for (int n = 0;; ++n) {
    const std::string element = record_element(n);
    if (!reader.exists(element + "/name/@value")) break;
    const ObjDataPtr record = read_obj_in_place(reader, element, std::make_shared<AnimatedObjData>());
    read_kind_presentations(reader, element, *record);
  }
}

void ObjsDataReader::read_common_compound_objs() {
  const std::string file_path = file_in_objects_folder("Compound.xml");
  if (!p_FileExists(file_path.c_str())) report_expect("p_FileExists(file_path.c_str())");
  gleam::XmlAttributesReader reader;
  if (!reader.load(file_path))
    throw_runtime_error(SourcePlace{__FILE__, __LINE__, "varok::game::core::ObjsDataReader::read_common_compound_objs"},
                        "Cannot open" + file_path);
  for (int n = 0;; ++n) {
    const std::string element = record_element(n);
    if (!reader.exists(element + "/name/@value")) break;
    const ObjDataPtr record = read_obj_in_place(reader, element, std::make_shared<CompoundObjData>());
    read_kind_presentations(reader, element, *record);
  }
}

void ObjsDataReader::load_shadows(const gleam::XmlAttributesReader& reader, ShadowDataList& shadows) const {
  for (int n = 0;; ++n) {
    const std::string element = record_element(n);
    if (!reader.exists(element + "/@file_name")) break;
    auto shadow = std::make_shared<ShadowData>();
    shadow->read_xml(reader, element);
    shadows.push_back(shadow);
  }
}

void ObjsDataReader::read_common_shadows() {
  const std::string shadows_file_path = file_in_objects_folder("shadows.xml");
  if (!p_FileExists(shadows_file_path.c_str())) report_expect("p_FileExists(shadows_file_path.c_str())");
  gleam::XmlAttributesReader reader;
  if (!reader.load(shadows_file_path)) return;
  ShadowDataList shadows;
  load_shadows(reader, shadows);
  for (const ShadowDataPtr& shadow : shadows) add_shadow_data(shadow);
}

void ObjsDataReader::read_light_sources(const std::string& path) {
  gleam::XmlAttributesReader reader;
  if (!reader.load(path)) return;
  for (int n = 0;; ++n) {
    auto light = std::make_shared<LightSourcePresentationData>();
    if (!light->read_xml(reader, record_element(n))) break;
    auto& table = m_data->light_sources;
    auto it = table.find(light->id);
    if (it == table.end())
      table.emplace(light->id, light);
    else
      *it->second = *light;
  }
}

void ObjsDataReader::add_obj_data(const ObjDataPtr& record) {
  ProfileBlock profile("ObjsDataReader::add_obj_data()");
  ++m_names->objs_revision;
  auto it = m_data->objs.find(record->name);
  if (it == m_data->objs.end())
    m_data->objs.emplace(record->name, record);
  else if (it->second != record)
    it->second->assign_common(*record);
}

void ObjsDataReader::add_presentation_data(const PresentationDataPtr& record) {
  ProfileBlock profile("ObjsDataReader::add_presentation_data()");
  ++m_names->presentations_revision;
  auto it = m_data->presentations.find(record->id);
  if (it == m_data->presentations.end())
    m_data->presentations.emplace(record->id, record);
  else if (it->second != record)
    it->second->assign_from(*record);
}

void ObjsDataReader::add_shadow_data(const ShadowDataPtr& record) {
  ProfileBlock profile("ObjsDataReader::add_shadow_data()");
  const StrDup name(record->name);
  auto it = m_data->shadows.find(name);
  if (it == m_data->shadows.end())
    m_data->shadows.emplace(name, record);
  else if (it->second != record)
    *it->second = *record;
}

void ObjsDataReader::add_obj_data_modified(const ObjDataPtr& record) {
  if (m_names->objs.insert(record->name).second) m_names->added_objs.insert(record->name);
  ++m_names->level_objs_revision;
  add_obj_data(record);
}

void ObjsDataReader::add_presentation_data_modified(const PresentationDataPtr& record) {
  if (m_names->presentations.insert(record->id).second) m_names->added_presentations.insert(record->id);
  add_presentation_data(record);
}

void ObjsDataReader::add_shadow_data_modified(const ShadowDataPtr& record) {
  const StrDup name(record->name);
  if (m_names->shadows.insert(name).second) m_names->added_shadows.insert(name);
  add_shadow_data(record);
}

size_t ObjsDataReader::drop_level_additions(const std::function<bool(StrDup obj)>& keep_obj,
                                            const std::function<bool(StrDup shadow)>& keep_shadow) {
  LevelDataNames& names = *m_names;
  size_t dropped = 0;
  for (auto it = names.added_objs.begin(); it != names.added_objs.end();) {
    const StrDup name = *it;
    if (keep_obj && keep_obj(name)) {
      ++it;
      continue;
    }
    // Its presentations go with it when they came with it; one the level already had stays.
    std::vector<StrDup> presentations{name};
    if (const ObjDataPtr record = obj_data(name)) {
      const std::vector<StrDup> own = record->presentations_names();
      presentations.insert(presentations.end(), own.begin(), own.end());
    }
    for (StrDup presentation : presentations)
      if (names.added_presentations.erase(presentation) != 0) names.presentations.erase(presentation);
    names.objs.erase(name);
    it = names.added_objs.erase(it);
    ++names.level_objs_revision;
    ++dropped;
  }
  for (auto it = names.added_shadows.begin(); it != names.added_shadows.end();) {
    if (keep_shadow && keep_shadow(*it)) {
      ++it;
      continue;
    }
    names.shadows.erase(*it);
    it = names.added_shadows.erase(it);
    ++dropped;
  }
  return dropped;
}

void ObjsDataReader::keep_level_additions() {
  m_names->added_objs.clear();
  m_names->added_presentations.clear();
  m_names->added_shadows.clear();
}

void ObjsDataReader::try_load_level_objs(const std::string& objs_path, const std::string& shadows_path,
                                         const std::string& light_sources_path) {
  ProfileBlock profile("ObjsDataReader::try_load_level_objs()");
  m_names->objs.clear();
  m_names->presentations.clear();
  m_names->shadows.clear();
  keep_level_additions();
  ++m_names->level_objs_revision;
  {
    ProfileBlock inner("objs_data and presentations_data");
    gleam::XmlAttributesReader reader;
    if (reader.load(objs_path)) {
      ObjDataList objs;
      PresentationDataList presentations;
      load_static_objs(reader, objs, presentations);
      for (const ObjDataPtr& record : objs) {
        m_names->objs.insert(record->name);
        ++m_names->level_objs_revision;
        add_obj_data(record);
      }
      for (const PresentationDataPtr& presentation : presentations) {
        m_names->presentations.insert(presentation->id);
        add_presentation_data(presentation);
      }
    }
  }
  {
    ProfileBlock inner("shadows_data");
    gleam::XmlAttributesReader reader;
    if (reader.load(shadows_path)) {
      ShadowDataList shadows;
      load_shadows(reader, shadows);
      for (const ShadowDataPtr& shadow : shadows) {
        m_names->shadows.insert(StrDup(shadow->name));
        add_shadow_data(shadow);
      }
    }
  }
  {
    ProfileBlock inner("light_sources");
    read_light_sources(light_sources_path);
  }
}

ObjDataList ObjsDataReader::level_objs_data() const {
  ObjDataList list;
  for (StrDup name : m_names->objs) {
    ObjDataPtr record = obj_data(name);
    if (!record) {
      report_expect("obj_data_");
      continue;
    }
    list.push_back(record);
  }
  return list;
}

PresentationDataList ObjsDataReader::level_presentations() const {
  PresentationDataList list;
  for (StrDup name : m_names->presentations) {
    PresentationDataPtr record = presentation(name);
    if (!record) {
      report_expect("presentation_data_");
      continue;
    }
    list.push_back(record);
  }
  return list;
}

ShadowDataList ObjsDataReader::level_shadows() const {
  ShadowDataList list;
  for (StrDup name : m_names->shadows) {
    ShadowDataPtr record = stored_in<decltype(m_data->shadows), ShadowData>(m_data->shadows, name);
    if (!record) {
      report_expect("shadow_data_");
      continue;
    }
    list.push_back(record);
  }
  return list;
}

ObjDataPtr ObjsDataReader::obj_data(StrDup name) const {
  return stored_in<decltype(m_data->objs), ObjData>(m_data->objs, name);
}

PresentationDataPtr ObjsDataReader::presentation(StrDup name) const {
  return stored_in<decltype(m_data->presentations), PresentationData>(m_data->presentations, name);
}

bool ObjsDataReader::save_objs_data(const std::string& path, bool with_additions) const {
  gleam::xml::XmlNodeReader document;
  auto root = std::make_shared<gleam::xml::Node>("root");
  document.nodes().push_back(root);
  ObjDataList objs = level_objs_data();
  if (!with_additions)
    std::erase_if(objs, [this](const ObjDataPtr& record) { return m_names->added_objs.count(record->name) != 0; });
  std::map<StrDup, PresentationDataPtr, StrDupSequenceLess> presentations;
  for (StrDup name : m_names->presentations) {
    if (!with_additions && m_names->added_presentations.count(name) != 0) continue;
    PresentationDataPtr record = presentation(name);
    if (!record) {
      report_expect("presentation_data_");
      continue;
    }
    presentations.emplace(name, record);
  }
  const logic::PresentationWriter write_level_presentation = [&presentations](gleam::xml::Node& node, StrDup id) {
    auto it = presentations.find(id);
    if (it == presentations.end()) {
      report_expect("it != presentations.end()");
      return;
    }
    it->second->write_xml(node);
  };
  for (size_t i = 0; i < objs.size(); ++i)
    objs[i]->write_xml(*root, record_element(static_cast<int>(i)), write_level_presentation);
  const bool saved = document.save(path);
  if (!saved) report_expect("saved");
  return saved;
}

bool ObjsDataReader::save_shadows(const std::string& path) const {
  gleam::xml::XmlNodeReader document;
  auto root = std::make_shared<gleam::xml::Node>("root");
  document.nodes().push_back(root);
  const ShadowDataList shadows = level_shadows();
  for (size_t i = 0; i < shadows.size(); ++i) shadows[i]->write_xml(*root, record_element(static_cast<int>(i)));
  const bool saved = document.save(path);
  if (!saved) report_expect("saved");
  return saved;
}

std::string ObjsDataReader::read_obj_data_file(const gleam::XmlAttributesReader& reader, const std::string& prefix) {
  if (!reader.exists(prefix + "/name/@value")) return {};
  const ObjDataPtr record = read_obj_in_place(reader, prefix, std::make_shared<DynamicObjData>());
  return record->name.str();
}

std::string ObjsDataReader::read_presentation_file(const std::string& obj_name,
                                                   const gleam::XmlAttributesReader& reader,
                                                   const std::string& prefix) {
  const StrDup presentation_name = read_presentation(reader, prefix);
  if (presentation_name.empty()) report_expect("!presentation_name.empty()");
  // Only dynamic object data keeps extra presentations; any other record (or none) is reported.
  const ObjDataPtr record = obj_data(StrDup(obj_name));
  auto* dynamic = dynamic_cast<DynamicObjData*>(record.get());
  if (!dynamic)
    report_expect("dynamic object data for " + obj_name);
  else
    dynamic->add_presentation(presentation_name);
  return presentation_name.str();
}

std::shared_ptr<Gleam::Image> ObjsDataReader::image_representation(const std::string& name, int type, bool load) {
  if (type == logic::representation_icon || type == logic::representation_part) {
    std::string relative =
        (type == logic::representation_icon ? "Representations/Icons/" : "Representations/Parts/") + name;
    if (relative.size() > 3 && relative[relative.size() - 4] == '.') relative.resize(relative.size() - 4);
    return gleam::skin_access().get_image_ptr(object_picture_path(m_objects_images_folder, relative), load);
  }
  {
    LogLine line = log_unnamed_error().begin_line_with_text("ObjsDataReader::image_representation(");
    line << name << ", representation_contour";
    line.end();
  }
  auto it = m_contour_images.find(name);
  if (it != m_contour_images.end()) return it->second;
  auto blank = std::make_shared<Gleam::MemoryImage>();
  blank->CreateBlank(1, 1);
  return blank;
}

std::string ObjsDataReader::obj_image_path(const std::string& name) const {
  return object_picture_path(m_objects_images_folder, name);
}

std::shared_ptr<Gleam::Image> ObjsDataReader::shadow_image(const std::string& name, bool load) const {
  return gleam::skin_access().get_image_ptr(object_picture_path(m_objects_images_folder, "shadows/" + name), load);
}

std::string ObjsDataReader::free_mask_name(const std::string& base) const {
  for (int n = 0;; ++n) {
    const std::string candidate = "mask_" + base + "_" + std::to_string(n);
    const StrDup key(candidate);
    if (!m_data->objs.count(key) && !m_data->presentations.count(key)) return candidate;
  }
}

}  // namespace varok::game::core
