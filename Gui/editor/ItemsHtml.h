#pragma once
// The objects list for translators (debug/@cheating, D on the main menu): "items.html" lists every
// presentation of the campaign's hidden-object levels whose title the language texts hold, with
// the title's text key, the title, the pair title and a JPEG picture of the object under
// "ObjsLocalizeImages/". A picture once written is reused, even when its presentation changed.
//
// The page is UTF-8 (it says so after "<BODY>"), written whole through a temporary file, so a
// failed write keeps the previous page. The texts are escaped for HTML.
#include <string>

namespace varok::game::core {
class CampaignBase;
class ObjsDataReader;
}  // namespace varok::game::core

namespace varok::game::gui {

struct ItemsHtmlResult {
  bool page_written = false;
  // Items on the page, and pictures written by this run (the rest existed already).
  int items = 0;
  int pictures_written = 0;
};

// Loads the object data of every hidden-object level of the campaign into the reader (the files
// that exist; the records stay in the reader afterwards), then writes the page into `folder` (the
// working folder when empty; otherwise ending with a separator). A failure is reported.
ItemsHtmlResult write_items_html(core::ObjsDataReader& reader, const core::CampaignBase& campaign,
                                 const std::string& folder = std::string());

// The page alone, from what the reader holds.
ItemsHtmlResult write_items_page(core::ObjsDataReader& reader, const std::string& folder = std::string());

// The folder part of the file name up to and including its last "/" or "\", then "/", then the
// name without folder and extension: "level1/chair_01.png" gives "level1//chair_01".
std::string items_picture_name(const std::string& file_name);

}  // namespace varok::game::gui
