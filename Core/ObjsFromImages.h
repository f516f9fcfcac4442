#pragma once
// Level objects made from picture files in one step, for the level editor's two import commands.
// Each picture shows one object on a transparent canvas of screen size; the import crops it to
// its visible part, makes a static object with one presentation and a place that puts the
// cropped picture where it lay on the centred canvas. A picture named like another selected one
// plus "_shadow" becomes that object's shadow. A second entry takes one ".a3d" animation with
// its companion files. Nothing is written until the editor calls `save` on the image records.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/varok/Strings.h"
#include "src/varok/math/Vector.h"

namespace ImageLib {
class Image;
}

namespace varok::game::logic {
struct PresentationData;
struct ShadowData;
struct StaticObjData;
}  // namespace varok::game::logic

namespace varok::game::lib::objs_from_images {

// One imported file waiting to be written: into the per-user copy of the objects images folder
// (never into the data), from where the pictures are read in place of the data's.
class ImageData {
 public:
  ImageData() = default;
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;
  virtual ~ImageData();
  // True when the file was written under the per-user folder. A file of that name already there
  // or in the data is replaced only after the user agreed, and then atomically (temp file and
  // rename): a failed write keeps the old one. Without a per-user folder nothing is written.
  virtual bool save(const std::string& user_folder) = 0;
};

// One picture, cropped to its visible part; saved as `name` + ".png".
class ImageTruncatedData : public ImageData {
 public:
  bool save(const std::string& user_folder) override;

  std::shared_ptr<ImageLib::Image> image;
  std::string name;  // the folder, "/" and the picture's stem
  math::Point2<int> source_size;
  math::Point2<int> offset;  // left and top of the crop box in the uncropped picture
};

// One 3D animation: every selected file is copied into `folder`.
class Animation3DImageData : public ImageData {
 public:
  bool save(const std::string& user_folder) override;

  std::vector<std::string> files;
  std::string folder;  // relative to the objects images folder
};

// The form in which an image quad of the drawing parameters is set.
struct ImageRect {
  math::Vector2<float> size;
  math::Vector2<float> offset;
};

// One place to make for an imported object.
struct ImportedPlace {
  StrDup name;
  math::Vector2<float> position;  // top-left of the cropped picture on the canvas
  std::shared_ptr<ImageRect> box;  // none for an animation
  StrDup shadow_name;  // empty: no shadow
  math::Vector2<float> shadow_position;  // relative to the object picture's top-left
  ImageRect shadow_box;
};

class ObjsFromImages {
 public:
  // Imports every file as a picture; an empty list makes an empty import. A folder that is not
  // a plain relative path inside the objects folder imports nothing and says why in errors().
  ObjsFromImages(const std::string& folder, const std::vector<std::string>& files);
  ~ObjsFromImages();
  ObjsFromImages(const ObjsFromImages&) = delete;
  ObjsFromImages& operator=(const ObjsFromImages&) = delete;

  // One animation object named by the stem the caller chose; files is the whole selection,
  // the ".a3d" file included.
  void add_animation_3d(const std::string& name, const std::vector<std::string>& files);

  const std::vector<std::shared_ptr<ImageData>>& images_data() const;
  const std::vector<ImportedPlace>& places() const;
  const std::vector<std::shared_ptr<logic::StaticObjData>>& objs_data() const;
  const std::vector<std::shared_ptr<logic::PresentationData>>& presentations_data() const;
  const std::vector<std::shared_ptr<logic::ShadowData>>& shadows_data() const;
  // The accepted presentation with that id, or none.
  std::shared_ptr<logic::PresentationData> presentation_data(StrDup id) const;
  const std::string& folder() const;
  // What was refused or left out, one sentence each, for the developer to read in a box: names
  // that would leave the objects folder, pictures that could not be read or show nothing.
  const std::vector<std::string>& errors() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

// The stem of the selection's last file with the extension ".a3d" (case ignored), or none.
std::optional<std::string> animation_3d_stem(const std::vector<std::string>& files);
// The lower-cased stem without "_shadow" when the stem is longer than that ending and ends so;
// otherwise empty.
std::string shadow_owner_name(std::string_view path);
// Whether the path is a shadow and the picture it belongs to is selected too.
bool is_shadow_of_selected(const std::vector<std::string>& selected, std::string_view path);
// The visible part of the picture (alpha at least 1) as a new record under that name; a picture
// with nothing visible gives a 1 x 1 transparent picture at offset (0, 0).
std::shared_ptr<ImageTruncatedData> truncate_image(const ImageLib::Image& image, const std::string& name);
std::shared_ptr<logic::StaticObjData> make_obj_data(const std::string& group, const std::string& obj_id,
                                                    const std::string& presentation_id);
std::shared_ptr<logic::PresentationData> make_presentation_data(const std::string& presentation_id,
                                                                const std::string& file_name);
// Asks whether to replace the file at the path; false without asking when there is none.
bool confirm_overwrite(const std::string& path);
// The per-user copy of a file under the objects images folder; empty without a per-user folder.
std::string user_target(const std::string& user_folder, const std::string& relative);
// Imported files wait beside the per-user level copy until the level is saved, so that an import
// taken back or left unsaved leaves nothing behind; pictures are read from there first meanwhile.
// The folder that keeps the pending files, under the per-user folder.
std::string pending_root(const std::string& user_folder);
// Where an imported file under the objects images folder waits; empty without a per-user folder.
std::string pending_target(const std::string& user_folder, const std::string& relative);
// Moves each pending file of the level folder whose name (relative to the objects images folder)
// `keep` takes into the per-user copy of the objects images folder, one rename each, and drops
// the others. A file that could not be moved stays pending and is named in `failed`.
bool commit_pending(const std::string& user_folder, const std::string& level_folder,
                    const std::function<bool(const std::string& relative)>& keep, std::vector<std::string>* failed);
// Drops every pending file of the level folder.
void drop_pending(const std::string& user_folder, const std::string& level_folder);
// Whether a name taken from the level or a file may be joined under the objects folder: not
// empty, relative, without "." or ".." parts and without empty parts.
bool is_safe_relative_name(std::string_view name);

}  // namespace varok::game::lib::objs_from_images
