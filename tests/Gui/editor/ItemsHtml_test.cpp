#include "Gui/editor/ItemsHtml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "Core/ObjsDataReader.h"
#include "Gui/scene/DataSkin.h"
#include "framework/media/ImageLib.h"
#include "logic/LogCapture.h"
#include "logic/PresentationData.h"
#include "support/Pictures.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

// The demo's objects with the titles the test gives, and pictures of its own beside the demo's.
class TitledDataSkin : public test::DataSkin {
 public:
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool no_cache) override {
    auto it = pictures.find(file);
    if (it != pictures.end()) return it->second;
    // Compound parts are read from the program's own objects folder.
    const std::string program_folder = "data\\Gui\\Objects/";
    if (file.starts_with(program_folder)) return DataSkin::get_image_ptr("gui/objects/" + file.substr(program_folder.size()), no_cache);
    return DataSkin::get_image_ptr(file, no_cache);
  }
  bool text_exist(const std::string& key) const override { return texts.count(key) != 0; }
  std::u16string text(const std::string& key) const override {
    auto it = texts.find(key);
    return it == texts.end() ? std::u16string() : it->second;
  }
  std::map<std::string, std::shared_ptr<Gleam::Image>> pictures;
  std::map<std::string, std::u16string> texts;
};

std::string items_text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::pair<int, int> jpeg_size(const std::string& path) {
  std::unique_ptr<ImageLib::Image> read(ImageLib::ReadImageFile(path, false));
  return read ? std::pair{read->GetWidth(), read->GetHeight()} : std::pair{0, 0};
}

class ItemsHtmlTest : public ::testing::Test {
 protected:
  ItemsHtmlTest() {
    gleam::set_skin_access(&skin);
    gleam::set_common_skin_access(&skin);
    reader.set_objects_folder(testing_support::RepositoryData() + "/logic/objects");
    reader.set_objects_images_folder("gui/objects");
    reader.reread(false);
    skin.texts["menu/objs/obj/cup"] = u"Cup";
    skin.texts["menu/objs/obj/cup/pair"] = u"Two cups";
    skin.texts["menu/objs/obj/apple"] = u"Apple & <pear>";
    skin.texts["menu/objs/obj/mosaic"] = u"Мозаика";
    skin.texts["menu/objs/chair_01"] = u"Chair";
    skin.pictures["gui/objects/level1/chair_01.png"] = testing_support::MakeFilled(30, 20, 0xFF804020u);
    Add("chair_01", "level1/chair_01.png", "chair_01");
  }
  ~ItemsHtmlTest() override {
    gleam::set_skin_access(nullptr);
    gleam::set_common_skin_access(nullptr);
  }
  void Add(const char* id, const char* file, const char* title_key) {
    auto data = std::make_shared<logic::PresentationData>();
    data->id = StrDup(id);
    data->file_name = file;
    data->title_key = StrDup(title_key);
    reader.add_presentation_data(data);
  }
  std::string Page() const { return items_text_of(folder / "items.html"); }
  std::string Jpeg(const std::string& name) const { return folder / ("ObjsLocalizeImages/" + name + ".jpg"); }

  TitledDataSkin skin;
  core::ObjsDataReader reader;
  testing_support::TempFolder folder;
  std::string out = folder.path() + "/";
};

TEST(ItemsPictureNameTest, FolderPartSeparatorAndStem) {
  const std::pair<const char*, const char*> cases[] = {
      {"level1/chair_01.png", "level1//chair_01"},
      {"chair_01.png", "/chair_01"},
      {"a\\b\\lamp.old.png", "a\\b\\/lamp.old"},
      {"rope", "/rope"},
      {"dir.v2/rope", "dir.v2//rope"},
  };
  for (const auto& [file, name] : cases) EXPECT_EQ(items_picture_name(file), name) << file;
}

// The five lines of an item, the page's frame, a pair title or none, a title only the UTF-8 page
// can hold, texts that HTML would otherwise read as markup; presentations without a title are
// neither listed nor drawn; the compound is drawn with all its parts in place.
TEST_F(ItemsHtmlTest, ThePageListsTheTitledPresentations) {
  LogCapture log;
  const ItemsHtmlResult result = write_items_page(reader, out);
  ASSERT_TRUE(result.page_written);
  const std::string page = Page();
  EXPECT_TRUE(page.starts_with("<BODY>\n<meta charset=\"utf-8\">\n")) << page;
  EXPECT_TRUE(page.ends_with("</BODY>\n")) << page;
  EXPECT_NE(page.find("Language file path: menu/objs/chair_01<BR>\nTitle: Chair<BR>\nPair title: <BR>\n"
                      "<img src=\"./ObjsLocalizeImages/level1//chair_01.jpg\">\n<BR>\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("Title: Cup<BR>\nPair title: Two cups<BR>\n"), std::string::npos) << page;
  EXPECT_NE(page.find("Title: Apple &amp; &lt;pear&gt;<BR>\n"), std::string::npos) << page;
  EXPECT_NE(page.find("Title: \xD0\x9C\xD0\xBE\xD0\xB7\xD0\xB0\xD0\xB8\xD0\xBA\xD0\xB0<BR>"), std::string::npos) << page;
  EXPECT_EQ(page.find("teapot"), std::string::npos) << "no title, no item";
  EXPECT_EQ(result.items, 4);
  EXPECT_EQ(skin.loads.count("gui/objects/teapot.png"), 0u) << "an untitled presentation is not drawn";
  EXPECT_EQ(jpeg_size(Jpeg("level1//chair_01")), (std::pair{30, 20}));
  EXPECT_EQ(jpeg_size(Jpeg("/cup")), (std::pair{72, 55}));
  EXPECT_EQ(jpeg_size(Jpeg("/mosaic")), (std::pair{64, 64})) << "a compound draws only with every part flag set";
  EXPECT_FALSE(log.has("EXPECT")) << log.text();
}

// Two presentations of one file share its picture; a picture is not written again, a deleted
// one is; a picture that cannot be written leaves its item off and is reported.
TEST_F(ItemsHtmlTest, PicturesAreWrittenOnceAndAgainWhenDeleted) {
  Add("cup_copy", "cup.png", "obj/cup");
  ItemsHtmlResult result = write_items_page(reader, out);
  EXPECT_EQ(result.items, 5);
  EXPECT_EQ(result.pictures_written, 4) << "the cup's picture once for both";
  const std::string page = Page();
  const size_t first = page.find("./ObjsLocalizeImages//cup.jpg");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(page.find("./ObjsLocalizeImages//cup.jpg", first + 1), std::string::npos);

  const auto written = std::filesystem::last_write_time(Jpeg("/mosaic"));
  std::filesystem::remove(Jpeg("/cup"));
  result = write_items_page(reader, out);
  EXPECT_EQ(result.pictures_written, 1);
  EXPECT_EQ(result.items, 5);
  EXPECT_TRUE(std::filesystem::exists(Jpeg("/cup")));
  EXPECT_EQ(std::filesystem::last_write_time(Jpeg("/mosaic")), written);
  EXPECT_EQ(Page(), page);

  // A folder where the picture's folder should be.
  std::filesystem::remove(Jpeg("level1//chair_01"));
  std::filesystem::remove(folder / "ObjsLocalizeImages/level1");
  std::ofstream(folder / "ObjsLocalizeImages/level1") << "a file";
  LogCapture log;
  result = write_items_page(reader, out);
  EXPECT_EQ(result.items, 4);
  EXPECT_EQ(Page().find("chair_01"), std::string::npos);
  EXPECT_TRUE(log.has("EXPECT: ok")) << log.text();
}

// A file name that climbs out of the pictures folder writes nothing outside it; a titled
// presentation without a picture is reported and left off; a page that cannot be written is
// reported and the old one stays.
TEST_F(ItemsHtmlTest, UnsafeNamesAndAnUnwritablePageAreReported) {
  skin.texts["menu/objs/escape"] = u"Escape";
  skin.pictures["gui/objects/../../../escaped.png"] = testing_support::MakeFilled(4, 4, 0xFF000000u);
  Add("escape", "../../../escaped.png", "escape");
  skin.texts["menu/objs/ghost"] = u"Ghost";
  Add("ghost", "no_such_picture.png", "ghost");
  {
    LogCapture log;
    const ItemsHtmlResult result = write_items_page(reader, out);
    EXPECT_EQ(result.items, 4);
    EXPECT_TRUE(log.has("leads out of")) << log.text();
    EXPECT_TRUE(log.has("EXPECT: image")) << "a titled presentation without a picture\n" << log.text();
    EXPECT_EQ(Page().find("Ghost"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "escaped.jpg"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.path()).parent_path() / "escaped.jpg"));
  const std::string page = Page();

  // A page that cannot be written over the old one leaves the old one whole.
  testing_support::BlockAtomicWrites(folder / "items.html");
  {
    LogCapture log;
    skin.texts["menu/objs/obj/cup"] = u"Cup, renamed";
    EXPECT_FALSE(write_items_page(reader, out).page_written);
    EXPECT_TRUE(log.has("The objects list could not be written")) << log.text();
    EXPECT_EQ(Page(), page);
  }

  // A folder where the page should be: the page cannot replace it.
  std::filesystem::rename(folder / "items.html", folder / "kept.html");
  std::filesystem::create_directory(folder / "items.html");
  LogCapture log;
  const ItemsHtmlResult result = write_items_page(reader, out);
  EXPECT_FALSE(result.page_written);
  EXPECT_TRUE(log.has("The objects list could not be written")) << log.text();
  EXPECT_TRUE(std::filesystem::is_directory(folder / "items.html"));
  EXPECT_EQ(items_text_of(folder / "kept.html"), page);
}

}  // namespace
}  // namespace varok::game::gui
