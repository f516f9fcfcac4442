/*
 * Checks the one chooser that choose_files asks: without a handler the request is cancelled and
 * gives no value, with one the handler's answer is passed on. The handler outlives the test that
 * sets it, so a test that installs one also removes it.
 */
#include "platform/FileChooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FileChooser, WithoutAChooserTheRequestIsCancelled) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::choose_files("Objects from images", {".png"}).has_value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[file chooser] Objects from images: nobody to choose, cancelled\n");
}

TEST(FileChooser, AnInstalledChooserAnswers) {
  std::string seen;
  platform::set_file_chooser_handler([&](std::string_view title, const std::vector<std::string>& extensions) {
    seen = std::string(title);
    for (const std::string& extension : extensions) seen += " " + extension;
    return std::optional<std::vector<std::string>>(std::vector<std::string>{"/art/a.png", "/art/b.jpg"});
  });
  EXPECT_EQ(platform::choose_files("Pictures", {".png", ".jpg"}), (std::vector<std::string>{"/art/a.png", "/art/b.jpg"}));
  EXPECT_EQ(seen, "Pictures .png .jpg");
  // An empty handler uninstalls the lambda, which refers to the local seen and must not be called
  // after this test.
  platform::set_file_chooser_handler({});
  EXPECT_FALSE(platform::choose_files("Pictures", {}).has_value());
}

TEST(FileChooser, ClearingByTokenTakesOnlyThatChooserAway) {
  const auto answering = [](const char* path) {
    return [path](std::string_view, const std::vector<std::string>&) {
      return std::optional<std::vector<std::string>>(std::vector<std::string>{path});
    };
  };
  const platform::FileChooserToken first = platform::set_file_chooser_handler(answering("/first"));
  const platform::FileChooserToken second = platform::set_file_chooser_handler(answering("/second"));
  // The second installation has already replaced the first chooser, so its token is stale and
  // clearing with it changes nothing.
  platform::clear_file_chooser_handler(first);
  EXPECT_EQ(platform::choose_files("Pictures", {}), std::vector<std::string>{"/second"}) << "a newer chooser stays";
  platform::clear_file_chooser_handler(second);
  // Captured only to keep the cancellation message out of the test output.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::choose_files("Pictures", {}).has_value());
  testing::internal::GetCapturedStderr();
}
