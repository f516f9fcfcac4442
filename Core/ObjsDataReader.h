#pragma once
// Reads the object descriptions of the game (the common documents of the objects folder and each
// level's own documents) into the shared tables of ObjsDataManager::Data, and writes a level's
// own records back for the level editor. A record read again under a known name keeps its
// identity and takes the new values, so every holder of it sees them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "logic/ObjsDataManager.h"

namespace Gleam {
class Image;
}

namespace varok::game::core {

class MaskData;
using MaskDataPtr = std::shared_ptr<MaskData>;
using logic::ObjDataList;
using logic::ObjDataPtr;
using logic::PresentationDataPtr;
using ShadowDataPtr = std::shared_ptr<logic::ShadowData>;
using PresentationDataList = std::vector<PresentationDataPtr>;
using ShadowDataList = std::vector<ShadowDataPtr>;

// Which records belong to the current level, and the counts that tell the editor when to rebuild
// its lists.
struct LevelDataNames {
  uint32_t objs_revision = 0;
  uint32_t presentations_revision = 0;
  std::set<StrDup, StrDupSequenceLess> objs;
  uint32_t level_objs_revision = 0;
  std::set<StrDup, StrDupSequenceLess> presentations;
  std::set<StrDup, StrDupSequenceLess> shadows;
  // The names the editor put into the sets above that the level's documents did not hold when
  // they were last read or written.
  std::set<StrDup, StrDupSequenceLess> added_objs;
  std::set<StrDup, StrDupSequenceLess> added_presentations;
  std::set<StrDup, StrDupSequenceLess> added_shadows;
};

class ObjsDataReader {
 public:
  ObjsDataReader();
  ~ObjsDataReader();
  ObjsDataReader(const ObjsDataReader&) = delete;
  ObjsDataReader& operator=(const ObjsDataReader&) = delete;

  const std::shared_ptr<logic::ObjsDataManager::Data>& data() const { return m_data; }

  // The objects folder (data/@objects_folder, "data\Logic\Objects" by default) and the objects
  // images folder (data/@objects_images_folder, "data\Gui\Objects").
  const std::string& objects_folder() const { return m_objects_folder; }
  void set_objects_folder(const std::string& folder) { m_objects_folder = folder; }
  const std::string& objects_images_folder() const { return m_objects_images_folder; }
  void set_objects_images_folder(const std::string& folder) { m_objects_images_folder = folder; }

  // Rereads every common document: scalings, static, animated and compound objects, shadows,
  // light sources. A missing animated or compound document ends it with "Cannot open" and the
  // path; an exception of a record's own reading passes out.
  void reread(bool with_masks);
  // Replaces the level's name sets with the records of its documents and merges them in.
  // Documents that cannot be loaded contribute nothing.
  void try_load_level_objs(const std::string& objs_path, const std::string& shadows_path,
                           const std::string& light_sources_path);
  // Every static record of an objects document and their presentations (in reading order,
  // repeats included); changes no table, so the screen-data loader thread may call it.
  void load_static_objs(const gleam::XmlAttributesReader& reader, ObjDataList& objs,
                        PresentationDataList& presentations) const;

  void add_obj_data(const ObjDataPtr& record);
  void add_presentation_data(const PresentationDataPtr& record);
  void add_shadow_data(const ShadowDataPtr& record);
  void add_obj_data_modified(const ObjDataPtr& record);
  void add_presentation_data_modified(const PresentationDataPtr& record);
  void add_shadow_data_modified(const ShadowDataPtr& record);

  // The level's records the editor added since its documents were read or last written, and
  // that the callers do not keep (asked by object and by shadow name), leave the level's own
  // records with the presentations added for them: they are not written into its documents. The
  // tables keep them as they keep every record read. Answers how many records left.
  size_t drop_level_additions(const std::function<bool(StrDup obj)>& keep_obj,
                            const std::function<bool(StrDup shadow)>& keep_shadow);
  // The level's documents were written with what was added: it is the level's own from now on.
  void keep_level_additions();

  ObjDataList level_objs_data() const;
  PresentationDataList level_presentations() const;
  ShadowDataList level_shadows() const;

  ObjDataPtr obj_data(StrDup name) const;
  PresentationDataPtr presentation(StrDup name) const;

  uint32_t objs_revision() const { return m_names->objs_revision; }
  uint32_t presentations_revision() const { return m_names->presentations_revision; }
  uint32_t level_objs_revision() const { return m_names->level_objs_revision; }

  // Write the level's own records; false (and reported as "saved") when the file cannot be
  // written, the old file then stays. Without the additions, the records added since the level's
  // documents were read or last written are left out.
  bool save_objs_data(const std::string& path, bool with_additions = true) const;
  bool save_shadows(const std::string& path) const;

  // Reads object data (a dynamic record when the name is new) at the prefix; its name or empty.
  std::string read_obj_data_file(const gleam::XmlAttributesReader& reader, const std::string& prefix);
  // Reads one presentation at the prefix, adds it to the named dynamic object data and returns
  // its name.
  std::string read_presentation_file(const std::string& obj_name, const gleam::XmlAttributesReader& reader,
                                     const std::string& prefix);

  std::shared_ptr<Gleam::Image> image_representation(const std::string& name, int type, bool load);
  std::string obj_image_path(const std::string& name) const;
  std::shared_ptr<Gleam::Image> shadow_image(const std::string& name, bool load) const;
  // "mask_" base "_" n for the first n that names neither object data nor a presentation.
  std::string free_mask_name(const std::string& base) const;

  // --- Masks, by the mask's own name ---
  MaskDataPtr mask_data(const std::string& name) const;
  void add_mask(const MaskDataPtr& mask);
  void trim_masks();
  void untrim_masks();
  const std::map<std::string, MaskDataPtr>& masks() const { return m_masks; }
  // Reads the mask file and registers every mask; a missing file empties the table, a damaged
  // one gives the masks read before the damage. The user's copy, when there is one, stands for
  // the data's file; a copy that does not read whole is kept aside (the application tells where)
  // and the data's file read in its place, so that masks edited since are kept in a new copy.
  void read_masks();
  // Writes the table to the mask file (replacing it whole); false, reported, when it cannot.
  bool save_masks() const;
  bool save_masks_to(const std::string& file) const;
  // "data/logic/objects/mask_data.dat" unless set.
  const std::string& masks_file() const { return m_masks_file; }
  void set_masks_file(const std::string& path) { m_masks_file = path; }
  // The per-user copy of the mask file that edited masks are kept in; none, they are not kept.
  const std::string& masks_user_file() const { return m_masks_user_file; }
  void set_masks_user_file(const std::string& path) { m_masks_user_file = path; }
  // A mask was made or painted: the table is kept when the reader goes.
  void mark_masks_edited() { m_masks_edited = true; }
  bool masks_edited() const { return m_masks_edited; }
  // The last read stopped at damage: what was read is not written over the damaged file.
  bool masks_damaged() const { return m_masks_damaged; }

  // The level editor's turn: entered when the play field goes into edit mode and left when it
  // comes back to play, or goes while editing, since the reader outlives every level. The tables
  // are the same in both; the state tells whoever reads them that the editor may be changing
  // records in place.
  void enter_edit_mode() { m_edit_mode = true; }
  void leave_edit_mode() { m_edit_mode = false; }
  bool in_edit_mode() const { return m_edit_mode; }

  const std::map<std::string, float>& scalings() const { return m_scalings; }
  std::map<std::string, std::shared_ptr<Gleam::Image>>& contour_images() { return m_contour_images; }

 private:
  void read_scalings();
  // The developer switch debug/@cheating keeps edited masks in the user's copy when the reader
  // goes; a table read from a damaged file, or never edited, is not written.
  void save_masks_when_cheating() const;
  void read_common_static_objs();
  void read_common_animated_objs();
  void read_common_compound_objs();
  void read_common_shadows();
  void read_light_sources(const std::string& path);
  void load_shadows(const gleam::XmlAttributesReader& reader, ShadowDataList& shadows) const;
  // Reads a record of the given kind (or of the stored record's kind) in place of the stored one.
  ObjDataPtr read_obj_in_place(const gleam::XmlAttributesReader& reader, const std::string& element,
                               const ObjDataPtr& fresh_of_kind);
  void read_kind_presentations(const gleam::XmlAttributesReader& reader, const std::string& element,
                               const logic::ObjData& record);

  // The presentation callbacks: merged into the table, or collected into a list.
  StrDup read_presentation(const gleam::XmlAttributesReader& reader, const std::string& path);
  StrDup collect_presentation(const gleam::XmlAttributesReader& reader, const std::string& path,
                              PresentationDataList& collected) const;
  void scale(logic::PresentationData& presentation) const;
  std::string file_in_objects_folder(const std::string& name) const;

  std::shared_ptr<logic::ObjsDataManager::Data> m_data;
  std::map<std::string, std::shared_ptr<Gleam::Image>> m_contour_images;
  std::map<std::string, MaskDataPtr> m_masks;
  std::map<std::string, float> m_scalings;
  std::unique_ptr<LevelDataNames> m_names;
  std::string m_objects_folder;
  std::string m_objects_images_folder;
  std::string m_masks_file = "data/logic/objects/mask_data.dat";
  std::string m_masks_user_file;
  bool m_masks_edited = false;
  bool m_masks_damaged = false;
  bool m_edit_mode = false;
};

// Where a picture of the objects images folder is read from: while the level editor is open, an
// import waiting for the level's save; else the per-user copy a saved import went to, when there
// is one; else the data's file. The answer is remembered per path until
// `forget_object_picture_paths` (the import calls it after writing), since drawers ask every frame.
std::string object_picture_path(const std::string& objects_folder, const std::string& name);
void forget_object_picture_paths();
// Whether waiting imports are shown: only in the editor, so that play never shows what a stopped
// run left unsaved.
void show_pending_object_pictures(bool shown);

}  // namespace varok::game::core
