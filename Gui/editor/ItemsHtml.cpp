/*
 * Gathers the titled objects of a campaign's levels into one HTML page with a JPEG for each item.
 * write_items_html fills the reader with level data, then hands over to write_items_page, which
 * also works alone on whatever the reader already holds. That walk filters the presentations,
 * draws each remaining one in memory, writes its JPEG if no file of that name is there, and adds
 * the entry to a page text. The page itself is written only after the walk, so its image links
 * refer to files already in place.
 */
#include "Gui/editor/ItemsHtml.h"

#include <memory>
#include <cstring>
#include <string_view>

#include "Core/Campaign.h"
#include "Core/LevelActions.h"
#include "Core/LevelStateIo.h"
#include "Core/ObjsDataReader.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjPictures.h"
#include "Gui/scene/PresentationDrawer.h"
#include "framework/common/Common.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "logic/LevelMarking.h"
#include "logic/PresentationData.h"
#include "platform/FileSystem.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {
namespace {

constexpr const char* kPage = "items.html";
constexpr const char* kTitlesPrefix = "menu/objs/";
// Appended to the whole title key: title key "chair" is looked up as "menu/objs/chair", its pair
// title as "menu/objs/chair/pair".
constexpr const char* kPairSuffix = "/pair";
constexpr const char* kPicturesFolder = "./ObjsLocalizeImages/";
constexpr int kJpegQuality = 80;

LogCategory& items_log() {
  static LogCategory category("Game.ItemsHtml", log_information_bit);
  return category;
}

// Narrow texts are the product's code page; the page is UTF-8.
std::string utf8_of_wide(const std::u16string& text) {
  std::string out;
  to_narrow_buffer(text.data(), text.size(), out, utf8_code_page);
  return out;
}

// Goes through UTF-16, as the narrow text must first be read in its own code page. The page uses
// it for text keys and picture paths.
std::string utf8_of_narrow(const std::string& text) { return utf8_of_wide(to_wide(text)); }

// Titles are the translators' own words: "<" or "&" in one must show as written.
std::string html_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // The image path stands inside a double-quoted src attribute, which a bare quote would end
      // early.
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A picture path is built from a data file name: it must stay below the pictures folder.
bool climbs_out(std::string_view name) {
  size_t start = 0;
  // The bound is inclusive so that an empty last part is still looked at. After the last part
  // start becomes size + 1, which ends the loop.
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Returns null when there is nothing to draw or the result has no pixels. write_jpeg relies on
// this: it uses the size and the bits without checking them again.
std::shared_ptr<Gleam::MemoryImage> render_picture(const core::ObjsDataReader& reader,
                                                   const logic::PresentationDataPtr& data) {
  const PresentationPicture source = skin_presentation_picture(reader.objects_images_folder(), *data);
  PresentationDrawer drawer;
  drawer.presentation_data = data;
  // A compound is shown with every part in place.
  drawer.build_caches({}, PartsState::all_shown(*data), source.image, source.frames);
  if (!drawer.image_cache) return nullptr;
  std::shared_ptr<Gleam::MemoryImage> picture = render_presentation_image(drawer);
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0 || picture->GetBits() == nullptr) return nullptr;
  return picture;
}

bool write_jpeg(const std::string& path, Gleam::MemoryImage& picture) {
  std::unique_ptr<ImageLib::Image> record(ImageLib::NewImage(picture.Width(), picture.Height(), false));
  if (!record) return false;
  // Copied as one block of four bytes a pixel, so 200 by 100 takes 80000 bytes. Both images must
  // therefore keep their rows in the same layout with no padding between them. The casts come
  // first so that the product is not computed in int.
  std::memcpy(record->GetBits(), picture.GetBits(),
              static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.Height()) * 4);
  // The picture's name keeps the folder of its data file, so a path may need folders that do not
  // exist yet. They have to be there before the file is written.
  create_folder_chain(path);
  return ImageLib::WriteJpegFile(path, record.get(), kJpegQuality);
}

}  // namespace

std::string items_picture_name(const std::string& file_name) {
  const size_t slash = file_name.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : file_name.substr(0, slash + 1);
  std::string stem = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
  const size_t dot = stem.rfind('.');
  // The dot is searched for after the folder has been cut off, so one in a folder name is left
  // alone. Only the last extension goes: "chair.old.png" becomes "chair.old".
  if (dot != std::string::npos) stem.erase(dot);
  return folder + "/" + stem;
}

ItemsHtmlResult write_items_page(core::ObjsDataReader& reader, const std::string& folder) {
  ItemsHtmlResult result;
  gleam::SkinAccess& texts = gleam::skin_access();
  std::string page = "<BODY>\n<meta charset=\"utf-8\">\n";
  // A copy: rendering may load pictures, and nothing here should see the table change under it.
  const logic::ObjsDataManager::Data::Map<logic::PresentationData> presentations = reader.data()->presentations;
  for (const auto& [id, data] : presentations) {
    if (!data) continue;
    const std::string title_key = data->title_key.str();
    const std::string key = kTitlesPrefix + title_key;
    // An object without a title in the language texts is passed over silently; it counts neither
    // as an item nor as a failure.
    if (!texts.text_exist(key)) continue;
    const std::string name = items_picture_name(data->file_name);
    if (climbs_out(name)) {
      report_data_fault("The objects list leaves out " + std::string(id.c_str()) + ": its file name " + data->file_name +
                        " leads out of " + kPicturesFolder);
      continue;
    }
    // Drawn before the check for an existing file, so an object that cannot be drawn is left off
    // the page even if its JPEG is already there.
    std::shared_ptr<Gleam::MemoryImage> picture = render_picture(reader, data);
    if (!picture) {
      expect_failed("image");
      continue;
    }
    const std::u16string title = texts.text(key);
    const std::string pair_key = key + kPairSuffix;
    // A missing pair title does not drop the item: its line is still written, with nothing after
    // the label.
    const std::u16string pair = texts.text_exist(pair_key) ? texts.text(pair_key) : std::u16string();
    // Kept apart from the full path because the page links to it. The page lies in the same
    // folder, so the link holds wherever that folder is.
    const std::string relative = std::string(kPicturesFolder) + name + ".jpg";
    const std::string path = folder + relative;
    if (!Gleam::FileExists(path)) {
      if (write_jpeg(path, *picture))
        ++result.pictures_written;
      else
        expect_failed("ok");
    }
    // Lets through a picture from an earlier run as well as one just written. After a failed write
    // with no file on disk, the item is left out instead of showing a broken image.
    if (!Gleam::FileExists(path)) continue;
    page += "Language file path: " + html_escaped(utf8_of_narrow(key)) + "<BR>\n";
    page += "Title: " + html_escaped(utf8_of_wide(title)) + "<BR>\n";
    page += "Pair title: " + html_escaped(utf8_of_wide(pair)) + "<BR>\n";
    page += "<img src=\"" + html_escaped(utf8_of_narrow(relative)) + "\">\n";
    page += "<BR>\n";
    ++result.items;
  }
  page += "</BODY>\n";
  const std::string page_path = folder + kPage;
  // Pictures written during the walk stay on disk even if this fails, so pictures_written can be
  // above zero while page_written is false.
  result.page_written = platform::write_file_atomically(page_path, page);
  if (result.page_written)
    (items_log().begin_line() << page_path << ": " << result.items << " items, " << result.pictures_written
                              << " pictures written")
        .end();
  else
    report_data_fault("The objects list could not be written to " + page_path + ": " +
                      platform::error_text(platform::last_error()));
  return result;
}

ItemsHtmlResult write_items_html(core::ObjsDataReader& reader, const core::CampaignBase& campaign,
                                 const std::string& folder) {
  for (const StrDup level : campaign.all_levels()) {
    for (const core::LevelActionDescriptor& action : campaign.level_actions(level)) {
      if (action.type != core::level_action_game) continue;
      // The cast gives null both for an action without data and for data of another kind, so the
      // next line covers both.
      const auto* game = dynamic_cast<const core::LevelActionData_Game*>(action.data.get());
      if (game == nullptr) continue;
      const LevelInfo info = LevelInfo::from_name(game->fname);
      const LevelDataFiles files = logic::LevelMarking::level_data_files(info.level_dir);
      // Records of all the levels gather in the one reader, so the page is made in a single walk
      // after the loop and not level by level.
      reader.try_load_level_objs(files.objs_data_file_path, files.shadows_data_file_path,
                                 files.light_sources_data_file_path);
    }
  }
  return write_items_page(reader, folder);
}

}  // namespace varok::game::gui
