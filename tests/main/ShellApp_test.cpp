/*
 * Checks how the application object names itself from a properties file and what size its
 * initialisation sets. The fixture moves the process into a temporary folder, so the relative path
 * data/properties.xml resolves to whatever a test has written there. The naming tests only
 * construct the application and read its fields, while the last one runs Init on a subclass that
 * creates no window.
 */
#include "main/ShellApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "framework/widgets/WidgetManager.h"
#include "platform/Paths.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ScopedEnv;

// Runs in a folder of its own, as the program runs in its own folder.
class ShellAppTest : public ::testing::Test {
 protected:
  ShellAppTest() { platform::set_current_folder(temp.path()); }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time temp goes.
  ~ShellAppTest() override { platform::set_current_folder(folder); }

  void WriteProperties(const std::string& text) {
    std::filesystem::create_directories(temp / "data");
    std::ofstream(temp / "data/properties.xml") << text;
  }

  // Member initialisers run before the constructor body, so this holds the folder the test was
  // started in. The environment entries below use temp and must stay declared after it.
  std::string folder = platform::current_folder();
  testing_support::TempFolder temp;
  ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  ScopedEnv data{"XDG_DATA_HOME", temp / "data-home"};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", temp.path()};
};

// Init without a window or display.
class HeadlessShellApp : public varok::game::ShellApp {
 public:
  void CreateMainWindow() override {}
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
};

}  // namespace

TEST_F(ShellAppTest, TheProductIsNamedByItsPropertiesFile) {
  // Neither the commented-out app nor the application element, whose name merely begins with app,
  // may match. Spaces around the equals sign, single quotes and the &amp; entity must be accepted.
  WriteProperties(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
      "<!-- <app ProdName=\"Commented out\"/> -->\n"
      "<root>\n  <application ProdName=\"Not this one\"/>\n"
      "  <app ProductVersion = '2.5.1' ProdName=\"Hide &amp; Seek\" other=\"x\"/>\n</root>\n");
  varok::game::ShellApp app;
  EXPECT_EQ(app.companyName, "Vantorel41");
  EXPECT_EQ(app.productName, "Hide & Seek");
  EXPECT_EQ(app.productVersion, "2.5.1");
  EXPECT_EQ(app.registryKey, "Vantorel41\\Hide & Seek");
  EXPECT_EQ(app.windowTitle, u"Hide & Seek");
  EXPECT_TRUE(app.vsyncUpdateMode);
}

TEST_F(ShellAppTest, WithoutUsablePropertiesTheCompanyNamesTheProduct) {
  for (const char* text : {"", "<root><app/></root>", "<app ProdName=\"\">", "<app ProdName=\"broken>"}) {
    // Clears the file of the previous round; the empty text then stands for no file at all.
    std::filesystem::remove_all(temp / "data");
    if (*text != '\0') WriteProperties(text);
    varok::game::ShellApp app;
    EXPECT_EQ(app.productName, "Vantorel41") << text;
    EXPECT_EQ(app.productVersion, "0.1") << text;
    // The key joins company and product with a backslash, so the fallback repeats the company
    // name.
    EXPECT_EQ(app.registryKey, "Vantorel41\\Vantorel41") << text;
  }
}

TEST_F(ShellAppTest, AVersionAloneKeepsTheDefaultName) {
  std::string name = "kept";
  std::string version = "kept";
  WriteProperties("<app ProductVersion=\"3\"/>");
  // One attribute found is enough for true, and the output of the absent one is left untouched.
  EXPECT_TRUE(varok::game::ReadProductProperties(temp / "data/properties.xml", name, version));
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(version, "3");
  EXPECT_FALSE(varok::game::ReadProductProperties(temp / "missing.xml", name, version));
}

TEST_F(ShellAppTest, InitSetsTheGamesScreenSize) {
  HeadlessShellApp app;
  app.Init();
  EXPECT_TRUE(app.IsInitialised());
  EXPECT_EQ(app.width, 1024);
  EXPECT_EQ(app.height, 768);
  EXPECT_EQ(app.GetWidgetManager()->width, 1024);
  EXPECT_EQ(app.GetWidgetManager()->height, 768);
}
