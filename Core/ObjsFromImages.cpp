/*
 * Turns picture files chosen for a level into records of new objects, and keeps the imported files
 * in a pending folder until they are committed or dropped. The constructor crops each readable
 * picture, sorts it into objects and shadows, and then works out where they stand;
 * add_animation_3d appends one animation to the same lists. Nothing is written until save is
 * called on the entries of images_data, which puts their files into the pending folder. After
 * that, commit_pending moves them over the per-user copies and drop_pending throws them away.
 * Both, like the saves, make the remembered picture paths be looked up afresh.
 */
#include "Core/ObjsFromImages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <optional>
#include <utility>

#include "Core/ImageUtils.h"
#include "Core/ObjsDataReader.h"
#include "framework/media/ImageLib.h"
#include "logic/ObjData.h"
#include "logic/PresentationData.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "src/varok/Error.h"
#include "src/varok/File.h"
#include "src/varok/Folder.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/ResourcePaths.h"

namespace varok::game::lib::objs_from_images {
namespace {

// An animation's textures are a few megabytes; anything near this is not one of its files.
constexpr size_t kMaxCopiedFileBytes = size_t{512} << 20;

// Both separators count on every platform, because the default images folder itself is written
// with backslashes while names here are joined with "/".
bool is_path_separator(char c) { return c == '/' || c == '\\'; }

bool is_a3d_file(const std::string& path) { return gleam::has_extension(path, ".a3d"); }

std::string import_root_folder() {
  return gleam::app_config().get<std::string>("data/@objects_images_folder", "data\\Gui\\Objects");
}

// Case is ignored for the object ids that shadows are matched to, as stems are.
struct CaselessLess {
  // Needed because shadow_owner_name answers in lower case while object names keep the case of
  // their files: "level1/tree" from "Tree_shadow.png" must still find the object "level1/Tree".
  bool operator()(const std::string& a, const std::string& b) const { return to_lower_ascii(a) < to_lower_ascii(b); }
};

// The inclusive box of the pixels whose alpha is at least 1, or none.
struct CropBox {
  // Both ends belong to the box, so a single visible pixel at column 5 gives left = right = 5 and
  // a width of right - left + 1 = 1.
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

std::optional<CropBox> crop_box_of(const ImageLib::Image& image) {
  const int w = image.GetWidth();
  const int h = image.GetHeight();
  const uint32_t* bits = image.GetBits();
  // A picture without pixels answers like a fully transparent one, so callers have one empty case
  // to handle.
  if (bits == nullptr || w <= 0 || h <= 0) return std::nullopt;
  // Rows are scanned for the top and bottom, then only the columns outside the box found so far
  // are looked at for the left and right: the same box as a column-by-column scan, reading far
  // fewer pixels of a picture that is mostly its object.
  int top = -1;
  // The loop ends as soon as a row sets top; the inner break leaves only the scan of that row.
  for (int y = 0; y < h && top < 0; ++y) {
    const uint32_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x)
      if (row[x] >> 24 != 0) {
        top = y;
        break;
      }
  }
  if (top < 0) return std::nullopt;
  // When no lower row shows anything, the loop below leaves bottom at top and the box is one row
  // high.
  int bottom = top;
  for (int y = h - 1; y > top; --y) {
    const uint32_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(w);
    if (std::any_of(row, row + w, [](uint32_t p) { return p >> 24 != 0; })) {
      bottom = y;
      break;
    }
  }
  // Both start just outside the picture, so the first row is scanned in from each side. That row
  // is top, which is known to hold a visible pixel, so both are set to real columns before the box
  // is returned.
  int left = w;
  int right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint32_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(w);
    // Only columns that could widen the box are read. In a picture 10 wide whose first row shows
    // columns 3 to 6, left becomes 3 and right 6, and the next row is looked at only in columns 0
    // to 2 and 9 to 7.
    for (int x = 0; x < left; ++x)
      if (row[x] >> 24 != 0) {
        left = x;
        break;
      }
    for (int x = w - 1; x > right; --x)
      if (row[x] >> 24 != 0) {
        right = x;
        break;
      }
  }
  return CropBox{left, top, right, bottom};
}

// The box must lie inside the picture, as one from crop_box_of does. When the new image cannot be
// made, the result still carries its name, size and offset but no pixels, which picture_at and
// save check for.
std::shared_ptr<ImageTruncatedData> crop_to(const ImageLib::Image& image, const std::string& name,
                                            const CropBox& box) {
  auto result = std::make_shared<ImageTruncatedData>();
  const int width = box.right - box.left + 1;
  const int height = box.bottom - box.top + 1;
  result->image.reset(ImageLib::NewImage(width, height));
  if (result->image) {
    const uint32_t* from = image.GetBits();
    // Copied row by row because the rows have different lengths: the source steps by its full
    // width, the result by the width of the box.
    for (int y = 0; y < height; ++y)
      std::memcpy(result->image->GetBits() + static_cast<size_t>(y) * static_cast<size_t>(width),
                  from + static_cast<size_t>(box.top + y) * static_cast<size_t>(image.GetWidth()) + box.left,
                  static_cast<size_t>(width) * sizeof(uint32_t));
  }
  result->name = name;
  // The full size and the offset of the box are kept because the crop loses them, and the places
  // are computed from them so that the object stands where it was drawn.
  result->source_size = {image.GetWidth(), image.GetHeight()};
  result->offset = {box.left, box.top};
  return result;
}

// Halves toward zero in 64 bits, so that no canvas size from the configuration overflows.
float centred_on_canvas(int64_t canvas, int64_t source, int64_t offset) {
  // For example, a canvas of 1024, a source of 800 and an offset of 30 give 224 / 2 + 30 = 142. A
  // source larger than the canvas gives a negative half: 800 - 1000 halves to -100.
  return static_cast<float>((canvas - source) / 2 + offset);
}

// A refused name or file: logged and kept for the editor to show.
void refuse(std::vector<std::string>& errors, const std::string& text) {
  report_data_fault(text);
  errors.push_back(text);
}

std::string copy_failure(const std::string& from, const std::string& to) {
  return "Не удалось скопировать файл:\nfile_path_src = " + from + "\nfile_path_dst = " + to;
}

// Records are checked again where they are written: their names are public fields.
bool writable_under_root(const char* what, const std::string& name) {
  if (is_safe_relative_name(name)) return true;
  report_data_fault(std::string("Objects from images: ") + what + " \"" + name +
                    "\" would leave the objects images folder; nothing was written");
  return false;
}

}  // namespace

ImageData::~ImageData() = default;

// Writes the cropped picture as a PNG into the pending folder. False covers a refused name, no
// per-user folder, a declined question, missing pixels and a failed write alike.
bool ImageTruncatedData::save(const std::string& user_folder) {
  if (!writable_under_root("the picture name", name)) return false;
  const std::string path = pending_target(user_folder, name + ".png");
  if (path.empty()) return false;
  // A picture of the name in the per-user copy or the data is hidden by the pending one from now
  // on: asked as a replacement.
  const std::string copy_path = user_target(user_folder, name + ".png");
  const std::string data_path = import_root_folder() + "/" + name + ".png";
  // The file asked about is the first that exists in the order pending, per-user copy, data, so
  // the question names the picture that the new one will hide.
  const std::string& asked = file_exists(path) ? path : file_exists(copy_path) ? copy_path : data_path;
  // Agreeing writes the new picture over the old one in one step: it is never deleted first, so
  // a failed write keeps it.
  if (file_exists(asked) && !confirm_overwrite(asked)) return false;
  if (!image) {
    expect_failed("saved");
    return false;
  }
  const bool saved = save_image(path, *image);
  // Done after a failed write too: an earlier answer for this picture may no longer be right, and
  // looking it up again costs little.
  core::forget_object_picture_paths();
  return saved;
}

// Copies the animation's files one by one into its pending folder. A file that is declined or
// fails does not stop the rest; it only turns the answer to false, so false may still leave some
// files copied.
bool Animation3DImageData::save(const std::string& user_folder) {
  if (!writable_under_root("the animation folder", folder)) return false;
  const std::string pending_folder = pending_target(user_folder, folder);
  if (pending_folder.empty()) return false;
  const std::string target_folder = pending_folder + "/";
  const std::string copy_folder = user_target(user_folder, folder) + "/";
  // Whatever was copied is read from the copy from now on.
  struct Forget {
    // A destructor does this so that it happens on every way out from here on, an exception
    // included, when some files may already have been replaced.
    ~Forget() { core::forget_object_picture_paths(); }
  } forget;
  bool all_copied = true;
  for (const std::string& source : files) {
    // Only the file name is kept, so files from different folders land side by side. A second one
    // of the same name meets the first at the target and is asked about.
    const std::string name = gleam::file_name_of(source);
    const std::string target = target_folder + name;
    if (!is_safe_relative_name(name)) {
      report_data_fault("Objects from images: the file \"" + source + "\" has no name to copy it under");
      all_copied = false;
      continue;
    }
    // A file of the name already pending, or kept in the per-user copy, is replaced only when asked.
    const std::string copy = copy_folder + name;
    const std::string& existing = file_exists(target) ? target : copy;
    const bool replace = file_exists(existing) && confirm_overwrite(existing);
    // Existence is tested again because confirm_overwrite answers false both for a refusal and for
    // a file that is not there; only the first must skip the copy.
    if (file_exists(existing) && !replace) {
      all_copied = false;
      continue;
    }
    // Copied as it is, damaged or not: the level reports a bad animation when it loads it.
    std::string bytes;
    bool copied = platform::read_regular_file(source, kMaxCopiedFileBytes, bytes) == platform::ReadOutcome::Read;
    if (copied) {
      // The path of the file itself is passed, and the folders leading to it must be there before
      // the write.
      create_path(target);
      // A file that appeared at the target since the question is not replaced unasked.
      copied = platform::write_file_atomically(
          target, bytes, [&](const std::string&) { return replace || !file_exists(target); });
    }
    if (!copied) {
      expect_failed(copy_failure(source, target).c_str());
      all_copied = false;
    }
  }
  return all_copied;
}

// The lists only grow, so positions stored in presentation_index, and those the constructor keeps
// into images_data, stay valid. Removing or reordering entries would break both.
struct ObjsFromImages::Impl {
  // Holds cropped pictures and animations together; picture_at tells them apart.
  std::vector<std::shared_ptr<ImageData>> images_data;
  // Not parallel to objs_data: an object whose picture cannot be found gets no place, so the two
  // are matched by name and not by position.
  std::vector<ImportedPlace> places;
  std::vector<std::shared_ptr<logic::StaticObjData>> objs_data;
  std::vector<std::shared_ptr<logic::PresentationData>> presentations_data;
  std::vector<std::shared_ptr<logic::ShadowData>> shadows_data;
  std::map<StrDup, size_t, StrDupSequenceLess> presentation_index;
  std::string folder;
  std::vector<std::string> errors;
  // Set once by the constructor. While it is false, add_animation_3d refuses as well, so the lists
  // stay empty.
  bool folder_safe = false;

  // Appends the presentation when it is new; false (reported) otherwise.
  bool accept_presentation(const std::shared_ptr<logic::PresentationData>& presentation, const ObjsFromImages& owner) {
    // The owner is asked because its presentation_data is the lookup by id; a known id is refused
    // and the first presentation under it stays.
    if (!presentation || presentation->id.empty() || owner.presentation_data(presentation->id)) {
      expect_failed(
          "presentation_data_ && !presentation_data_->id.empty() && !presentation_data(presentation_data_->id)");
      return false;
    }
    presentations_data.push_back(presentation);
    presentation_index[presentation->id] = presentations_data.size() - 1;
    return true;
  }

  // A cropped picture that holds its pixels, or none.
  const ImageTruncatedData* picture_at(size_t index) const {
    // An index past the end and an animation's entry both give null here, the latter through the
    // failed cast.
    const auto* picture =
        index < images_data.size() ? dynamic_cast<const ImageTruncatedData*>(images_data[index].get()) : nullptr;
    return picture != nullptr && picture->image ? picture : nullptr;
  }
};

// Works in two passes. The first reads the files and fills the records, the second computes the
// places, because a shadow may come before or after its object in the selection and both pictures
// must be known by then. A file that cannot be used is skipped with an error and the others go on.
ObjsFromImages::ObjsFromImages(const std::string& folder, const std::vector<std::string>& files)
    : m(std::make_unique<Impl>()) {
  m->folder = folder;
  m->folder_safe = is_safe_relative_name(folder);
  // An empty selection has nothing to lose, so only a selection with files gets an error. The
  // object stays usable with empty lists.
  if (!m->folder_safe) {
    if (!files.empty())
      refuse(m->errors, "Objects from images: the level name \"" + folder +
                            "\" cannot name a folder inside the objects images folder; nothing was imported");
    return;
  }

  // These maps serve the constructor alone: the first two lead from a record's name to its
  // position in images_data, the third from an object to its shadow.
  std::map<std::string, size_t> obj_id_to_image_index;
  std::map<std::string, size_t> shadow_id_to_image_index;
  std::map<std::string, std::string, CaselessLess> obj_id_to_shadow_id;

  for (const std::string& path : files) {
    const std::string stem = gleam::file_stem_of(path);
    if (!is_safe_relative_name(stem)) {
      refuse(m->errors, "Objects from images: the file \"" + path + "\" has no usable name; it was skipped");
      continue;
    }
    std::unique_ptr<ImageLib::Image> picture(ImageLib::ReadImageFile(path, true));
    if (!picture) {
      expect_failed(("Could not load image: " + path).c_str());
      m->errors.push_back("Objects from images: could not read the picture \"" + path + "\" (" +
                          ImageLib::GetLastError() + "); it was skipped");
      continue;
    }
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    const std::string name = folder + "/" + stem;
    const std::optional<CropBox> box = crop_box_of(*picture);
    if (!box) {
      // Nothing to crop to: an object of an empty picture would be an invisible place.
      expect_failed("!box_is_empty");
      m->errors.push_back("Objects from images: the picture \"" + path + "\" shows nothing; it was skipped");
      continue;
    }
    // Pushed before the kind is decided, since shadows and objects alike have a picture to save;
    // the index is taken right after, while it is the last entry.
    m->images_data.push_back(crop_to(*picture, name, *box));
    const size_t index = m->images_data.size() - 1;

    // The whole selection is asked, not just the files read so far. "tree_shadow.png" chosen
    // without a "tree" file is therefore imported as an object of its own.
    if (is_shadow_of_selected(files, path)) {
      auto shadow = std::make_shared<logic::ShadowData>();
      // The record's name has a leading "../" that the picture's name does not:
      // "../level1/tree_shadow" against "level1/tree_shadow". Both the shadow maps use the name
      // with the prefix.
      shadow->name = "../" + folder + "/" + stem;
      m->shadows_data.push_back(shadow);
      // The owner part is in lower case here; the map's caseless order lets the second pass find
      // it by the object's real name. Of two shadows for one owner the later one is used.
      obj_id_to_shadow_id[folder + "/" + shadow_owner_name(path)] = shadow->name;
      if (shadow->name.empty() || shadow_id_to_image_index.count(shadow->name) != 0)
        expect_failed(
            "!shadow_data->name.empty() && shadow_id_to_image_index.find(shadow_data->name) == "
            "shadow_id_to_image_index.end()");
      else
        shadow_id_to_image_index[shadow->name] = index;
      // A shadow gets no object and no presentation; it reaches the places only through its owner.
      continue;
    }
    const std::string& id = name;
    // The object, its presentation and the picture share one name, such as "level1/tree", so each
    // can be found from the others.
    m->objs_data.push_back(make_obj_data(folder, id, id));
    m->accept_presentation(make_presentation_data(id, name), *this);
    if (id.empty() || obj_id_to_image_index.count(id) != 0)
      expect_failed(
          "!obj_data_id.empty() && obj_id_to_image_index.find(obj_data_id) == obj_id_to_image_index.end()");
    else
      obj_id_to_image_index[id] = index;
  }

  // Widened to 64 bits before any subtraction, as centred_on_canvas expects.
  const int64_t lx = gleam::config_keys::screen_lx.value();
  const int64_t ly = gleam::config_keys::screen_ly.value();
  for (const std::shared_ptr<logic::StaticObjData>& obj : m->objs_data) {
    const std::string obj_name(obj->name.str());
    auto found = obj_id_to_image_index.find(obj_name);
    if (found == obj_id_to_image_index.end()) {
      expect_failed("obj_id_to_image_index.find(obj_data.name) != obj_id_to_image_index.end()");
      continue;
    }
    if (found->second >= m->images_data.size()) {
      expect_failed("obj_image_index < m.images_data.size()");
      continue;
    }
    const ImageTruncatedData* object = m->picture_at(found->second);
    if (object == nullptr) {
      expect_failed("obj_image_data");
      continue;
    }
    ImportedPlace place;
    place.name = obj->name;
    // The uncropped picture is centred on the screen and the offset then leads to the corner of
    // the crop, so objects drawn on equal canvases keep their arrangement to each other.
    place.position = {centred_on_canvas(lx, object->source_size.x, object->offset.x),
                      centred_on_canvas(ly, object->source_size.y, object->offset.y)};
    place.box = std::make_shared<ImageRect>(
        ImageRect{{static_cast<float>(object->image->GetWidth()), static_cast<float>(object->image->GetHeight())}, {}});
    auto shadow_id = obj_id_to_shadow_id.find(obj_name);
    if (shadow_id != obj_id_to_shadow_id.end()) {
      auto shadow_found = shadow_id_to_image_index.find(shadow_id->second);
      const ImageTruncatedData* shadow = nullptr;
      if (shadow_found == shadow_id_to_image_index.end())
        expect_failed("shadow_id_to_image_index.find(shadow_id) != shadow_id_to_image_index.end()");
      else if (shadow_found->second >= m->images_data.size())
        expect_failed("shadow_image_index < m.images_data.size()");
      else if ((shadow = m->picture_at(shadow_found->second)) == nullptr)
        expect_failed("shadow_image_data");
      // A shadow that could not be found leaves the place without one; the object itself is still
      // placed.
      if (shadow != nullptr) {
        place.shadow_name = StrDup(shadow_id->second);
        // Relative to the corner of the cropped object, with both full pictures sharing a centre.
        // With an object source 200 wide cropped at 50 and a shadow source 300 wide cropped at 80,
        // x is (200 - 300) / 2 + (80 - 50) = -20.
        place.shadow_position = {
            centred_on_canvas(object->source_size.x, shadow->source_size.x, int64_t{shadow->offset.x} - object->offset.x),
            centred_on_canvas(object->source_size.y, shadow->source_size.y, int64_t{shadow->offset.y} - object->offset.y)};
        place.shadow_box = ImageRect{
            {static_cast<float>(shadow->image->GetWidth()), static_cast<float>(shadow->image->GetHeight())}, {}};
      }
    }
    m->places.push_back(std::move(place));
  }
}

// Defined after Impl because destroying it needs the complete type.
ObjsFromImages::~ObjsFromImages() = default;

void ObjsFromImages::add_animation_3d(const std::string& name, const std::vector<std::string>& files) {
  // The last ".a3d" file is taken; each one before it is reported.
  for (auto n = std::count_if(files.begin(), files.end(), is_a3d_file); n > 1; --n)
    expect_failed("Ошибка\nСреди выбранных файлов несколько с расширением a3d");
  const std::string animation = animation_3d_stem(files).value_or(std::string());
  // For a level "level1" and the name "fire" this is "level1/Animations3D/fire", which then serves
  // as the object's name, the presentation's id and the folder of the files.
  const std::string folder = m->folder + "/Animations3D/" + name;
  // The joined path is checked, so an empty name is refused too: it would leave an empty last
  // part.
  if (!m->folder_safe || !is_safe_relative_name(folder)) {
    refuse(m->errors, "Objects from images: the animation folder \"" + folder +
                          "\" would leave the objects images folder; nothing was imported");
    return;
  }
  auto data = std::make_shared<Animation3DImageData>();
  // Only the source paths are kept; the files are read when the entry is saved and must still be
  // there then.
  data->files = files;
  data->folder = folder;
  m->images_data.push_back(data);
  m->objs_data.push_back(make_obj_data(m->folder, folder, folder));
  auto presentation = make_presentation_data(folder, folder + "/" + animation);
  if (presentation) presentation->out_type = logic::presentation_data::out_animation_3d;
  m->accept_presentation(presentation, *this);
  // Only the name is filled in: no picture is cropped for an animation, so there is no size to
  // compute a box or a centred position from.
  ImportedPlace place;
  place.name = StrDup(folder);
  m->places.push_back(std::move(place));
}

// The accessors hand out the lists themselves, not copies. The references last as long as this
// object, but add_animation_3d may move the elements, so iterators must not be held across it.
const std::vector<std::shared_ptr<ImageData>>& ObjsFromImages::images_data() const { return m->images_data; }
const std::vector<ImportedPlace>& ObjsFromImages::places() const { return m->places; }
const std::vector<std::shared_ptr<logic::StaticObjData>>& ObjsFromImages::objs_data() const { return m->objs_data; }
const std::vector<std::shared_ptr<logic::PresentationData>>& ObjsFromImages::presentations_data() const {
  return m->presentations_data;
}
const std::vector<std::shared_ptr<logic::ShadowData>>& ObjsFromImages::shadows_data() const {
  return m->shadows_data;
}
const std::string& ObjsFromImages::folder() const { return m->folder; }
const std::vector<std::string>& ObjsFromImages::errors() const { return m->errors; }

// Null for an unknown id, which is how accept_presentation recognises a new one.
std::shared_ptr<logic::PresentationData> ObjsFromImages::presentation_data(StrDup id) const {
  auto it = m->presentation_index.find(id);
  if (it == m->presentation_index.end()) return nullptr;
  if (it->second >= m->presentations_data.size()) {
    expect_failed("it->second < m.presentations_data.size()");
    return nullptr;
  }
  return m->presentations_data[it->second];
}

std::optional<std::string> animation_3d_stem(const std::vector<std::string>& files) {
  // Searched from the end, so of "a.a3d" and "b.a3d" the stem is "b".
  const auto last = std::find_if(files.rbegin(), files.rend(), is_a3d_file);
  if (last == files.rend()) return std::nullopt;
  return gleam::file_stem_of(*last);
}

// The owner's stem in lower case, or empty when the path names no shadow: "Tree_Shadow.png" gives
// "tree". A stem that is only "_shadow" gives empty, as it would leave no owner.
std::string shadow_owner_name(std::string_view path) {
  static constexpr std::string_view kEnding = "_shadow";
  const std::string stem = to_lower_ascii(gleam::file_stem_of(std::string(path)));
  if (stem.size() > kEnding.size() && stem.ends_with(kEnding)) return stem.substr(0, stem.size() - kEnding.size());
  return {};
}

bool is_shadow_of_selected(const std::vector<std::string>& selected, std::string_view path) {
  const std::string owner = shadow_owner_name(path);
  if (owner.empty()) return false;
  // Stems are compared without folder or extension, so "tree.tga" can own "tree_shadow.png". A
  // file never matches itself, because the owner is shorter than its own stem.
  return std::any_of(selected.begin(), selected.end(),
                     [&](const std::string& other) { return to_lower_ascii(gleam::file_stem_of(other)) == owner; });
}

// Unlike the constructor, which skips a picture that shows nothing, this answers one with a 1 by 1
// image that still carries the source size.
std::shared_ptr<ImageTruncatedData> truncate_image(const ImageLib::Image& image, const std::string& name) {
  if (std::optional<CropBox> box = crop_box_of(image)) return crop_to(image, name, *box);
  expect_failed("!box_is_empty");
  auto empty = std::make_shared<ImageTruncatedData>();
  empty->image.reset(ImageLib::NewImage(1, 1));
  empty->name = name;
  empty->source_size = {image.GetWidth(), image.GetHeight()};
  return empty;
}

std::shared_ptr<logic::StaticObjData> make_obj_data(const std::string& group, const std::string& obj_id,
                                                    const std::string& presentation_id) {
  auto obj = std::make_shared<logic::StaticObjData>();
  const StrDup presentation(presentation_id);
  obj->add_state(StrDup(obj_id), presentation);
  obj->group = group;
  // The record is meant to leave with exactly one state showing the presentation. If adding it
  // left none, one is put in by hand; any other outcome is reported and the record returned as it
  // is.
  if (obj->states.empty())
    obj->states.push_back(logic::ObjState{presentation, {}});
  else if (obj->states.size() != 1 || obj->states[0].presentation_name != presentation)
    expect_failed("obj_data->states.size() == 1 && obj_data->states[0].presentation_name == presentation_id");
  return obj;
}

std::shared_ptr<logic::PresentationData> make_presentation_data(const std::string& presentation_id,
                                                                const std::string& file_name) {
  auto presentation = std::make_shared<logic::PresentationData>();
  presentation->set_id_and_file(StrDup(presentation_id), file_name);
  presentation->title_key = StrDup(presentation_id);
  return presentation;
}

// Where the per-user copy of a file of the images folder belongs. Empty, already reported, means
// there is nowhere to write, so callers test for it before using the path.
std::string user_target(const std::string& user_folder, const std::string& relative) {
  const std::string path = gleam::user_copy_path(user_folder, import_root_folder() + "/" + relative);
  if (path.empty())
    report_data_fault("Objects from images: no per-user folder to keep \"" + relative + "\" in; nothing was written");
  return path;
}

std::string pending_root(const std::string& user_folder) {
  return user_folder.empty() ? std::string() : gleam::user_copy_path(user_folder, "editor_pending");
}

std::string pending_target(const std::string& user_folder, const std::string& relative) {
  const std::string root = pending_root(user_folder);
  // The pending root stands in for the user folder in the same mapping, so the pending tree
  // mirrors the tree of per-user copies and a file can be moved across under the same relative
  // name.
  const std::string path = root.empty() ? root : gleam::user_copy_path(root, import_root_folder() + "/" + relative);
  if (path.empty())
    report_data_fault("Objects from images: no per-user folder to keep \"" + relative + "\" in; nothing was written");
  return path;
}

namespace {

// The pending folder of a level folder, or empty when there is none to look at.
std::string pending_level_folder(const std::string& user_folder, const std::string& level_folder) {
  // Stays silent, unlike pending_target, since having nothing pending is normal. The name check
  // matters because the answer is handed to remove_all: a level called ".." would take away more
  // than its own folder.
  if (user_folder.empty() || !is_safe_relative_name(level_folder)) return {};
  const std::string root = pending_root(user_folder);
  return root.empty() ? root : gleam::user_copy_path(root, import_root_folder() + "/" + level_folder);
}

}  // namespace

// Moves the level's pending files over the per-user copies, deleting those that keep turns down.
// True when nothing was pending or everything was moved; otherwise the targets that failed are
// added to the list, if one was given.
bool commit_pending(const std::string& user_folder, const std::string& level_folder,
                    const std::function<bool(const std::string& relative)>& keep, std::vector<std::string>* failed) {
  namespace fs = std::filesystem;
  const std::string folder = pending_level_folder(user_folder, level_folder);
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error)) return true;
  // The files are listed first and moved afterwards, because changing a folder while it is being
  // walked may skip entries or show them twice.
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_regular_file(error)) files.push_back(it->path());
  // A walk that broke off counts as a failure, so the folder with the unseen files is not removed
  // below; the files found before that are still moved.
  bool all_moved = !error;
  if (error) report_data_fault("Objects from images: the pending folder " + folder + " could not be read");
  std::vector<std::string> touched_folders;
  for (const fs::path& file : files) {
    // Built with "/" on every platform, for example "level1/Animations3D/fire/a.a3d", so keep can
    // compare it with object names.
    const std::string relative = level_folder + "/" + file.lexically_relative(folder).generic_string();
    if (!keep(relative)) {
      fs::remove(file, error);
      continue;
    }
    const std::string target = user_target(user_folder, relative);
    // Each file replaces its copy in one step: a stop between two leaves every file whole.
    bool moved = !target.empty() && create_path(target);
    if (moved) {
      fs::rename(file, target, error);
      moved = !error;
    }
    if (!moved) {
      report_data_fault("Objects from images: could not move " + file.string() + " to " + target);
      if (failed != nullptr) failed->push_back(target.empty() ? relative : target);
      all_moved = false;
      continue;
    }
    touched_folders.push_back(gleam::folder_of(target));
  }
  // Sorted so that unique can drop the repeats: many files usually share a folder, and each folder
  // is flushed once, after the last move into it.
  std::sort(touched_folders.begin(), touched_folders.end());
  touched_folders.erase(std::unique(touched_folders.begin(), touched_folders.end()), touched_folders.end());
  for (const std::string& touched : touched_folders) platform::flush_folder(touched);
  // What could not be moved stays pending for the next save.
  if (all_moved) fs::remove_all(folder, error);
  // The moved files have left the pending folder, and a remembered path would still point there.
  core::forget_object_picture_paths();
  return all_moved;
}

// Forgets an import that is not to be kept; the per-user copies are left alone. A pending folder
// that does not exist is no error.
void drop_pending(const std::string& user_folder, const std::string& level_folder) {
  const std::string folder = pending_level_folder(user_folder, level_folder);
  std::error_code error;
  if (!folder.empty()) std::filesystem::remove_all(folder, error);
  if (error) report_data_fault("Objects from images: the pending folder " + folder + " could not be removed");
  core::forget_object_picture_paths();
}

bool confirm_overwrite(const std::string& path) {
  // A missing file gives false without a question, so callers test for the file themselves before
  // they read false as a refusal.
  if (!file_exists(path)) return false;
  return platform::message_box("Перезаписать файл: " + path + "?", "Подтверждение",
                               platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
}

// True only for a relative path whose every part is a plain name, so that joining it to a folder
// stays inside that folder. "level1/tree" passes; "level1/../x", "/x" and "a//b" do not.
bool is_safe_relative_name(std::string_view name) {
  if (name.empty() || is_path_separator(name.front())) return false;
  // A drive ("C:") makes a Windows-style name absolute wherever it stands first.
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  // The bound includes the size so that a separator at the end is caught: for "a/" the second
  // round starts at 2, equal to the size, and finds an empty part. For "a" the next start is 2,
  // past the size of 1, and the loop ends.
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !is_path_separator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    // A zero byte would end the name early in calls that take C strings, so the path opened would
    // differ from the one checked.
    if (part.find('\0') != std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace varok::game::lib::objs_from_images
