#pragma once
// Two small table screens of stored results, one row of name and score each: the best results
// of the whole game (which can also be cleared, after a question) and the records of one level.
// Both leave by queueing their own pop (their button or Escape). At the campaign's end the best
// results also tell the story's ending under a heading and show the player's own score among
// the best, its row marked.
#include <memory>
#include <string>
#include <vector>

#include "Gui/play/BasicScreen.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

// The cells of a results table: name and score columns, each with its start, its step from row
// to row, colour and font read from the screen's skin.
class ResultsTable {
 public:
  explicit ResultsTable(std::string skin_path) : m_skin_path(std::move(skin_path)) {}

  void clear() { m_spots.clear(); }
  // The columns' starts and steps afresh, before the first row; every start moved by shift.
  void begin(const std::vector<std::string>& columns, math::Point2<int> shift = {});
  // A name and a score cell at the current row, then every column one step on; a marked row
  // takes the colour of the skin's "own" element instead of its columns'.
  void add_row(const std::u16string& name, int32_t score, bool marked = false);
  void draw(Gleam::Graphics& g);
  const std::vector<std::shared_ptr<gleam::StringSpot>>& spots() const { return m_spots; }

 private:
  struct Column {
    std::string name;
    math::Point2<int> at;
    math::Point2<int> step;
  };
  std::shared_ptr<gleam::StringSpot> add_spot();
  void add_cell(const std::string& column, const std::u16string& text, bool marked);
  Column* column(const std::string& name);

  std::string m_skin_path;
  std::vector<Column> m_columns;
  std::vector<std::shared_ptr<gleam::StringSpot>> m_spots;
};

class BestResultsScreen : public BasicScreen {
 public:
  static std::shared_ptr<BestResultsScreen> create(gleam::ScreenSystem& system, bool campaign_end = false);
  explicit BestResultsScreen(gleam::ScreenSystem& system, bool campaign_end = false);
  ~BestResultsScreen() override;

  void on_activated() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_cancel() override;
  gleam::PushScreenEffect* push_screen_effect() override { return m_push_effect.get(); }

  void fill_table();
  void on_clear();
  void on_clear_confirmed();

  gleam::ImageTextPushButton& cancel_button() { return *m_cancel; }
  gleam::ImageTextPushButton& clear_button() { return *m_clear; }
  const std::vector<std::shared_ptr<gleam::StringSpot>>& spots() const { return m_table.spots(); }
  // The campaign's end: the heading, the ending and the player's own line (empty otherwise).
  bool campaign_end() const { return m_campaign_end; }
  const std::u16string& heading() const { return m_heading.text(); }
  const std::u16string& ending() const { return m_ending.text(); }
  const std::u16string& own_line() const { return m_own.text(); }
  // The shown row of the player's own score, from 1; 0 when none is marked.
  int marked_row() const { return m_marked_row; }
  // The campaign's end: the three blocks of words, where and how large they are drawn.
  gleam::TextSpot& heading_spot() { return m_heading; }
  gleam::TextSpot& ending_spot() { return m_ending; }
  gleam::TextSpot& own_spot() { return m_own; }

 private:
  void set_up_ending();
  // The campaign's end: the ending and the own line as high as their lines, what follows them
  // moved down as far as they grew (the table by the returned shift); the rows of the table that
  // fit between the words and the buttons.
  math::Point2<int> lay_out_ending();
  int32_t ending_rows_that_fit(int table_top) const;

  bool m_campaign_end;
  std::unique_ptr<gleam::ImageTextPushButton> m_cancel;
  std::unique_ptr<gleam::ImageTextPushButton> m_clear;
  ResultsTable m_table;
  gleam::TextSpot m_heading;
  gleam::TextSpot m_ending;
  gleam::TextSpot m_own;
  int m_marked_row = 0;
  std::unique_ptr<gleam::PushScreenEffect> m_push_effect;
};

class LevelRecordsScreen : public BasicScreen {
 public:
  static std::shared_ptr<LevelRecordsScreen> create(gleam::ScreenSystem& system, StrDup level_id);
  LevelRecordsScreen(gleam::ScreenSystem& system, StrDup level_id);
  ~LevelRecordsScreen() override;

  void on_draw(Gleam::Graphics& g) override;
  void on_cancel() override;
  gleam::PushScreenEffect* push_screen_effect() override { return m_push_effect.get(); }

  void fill_table();
  gleam::ImageTextPushButton& ok_button() { return *m_ok; }
  const std::vector<std::shared_ptr<gleam::StringSpot>>& spots() const { return m_table.spots(); }

 private:
  std::unique_ptr<gleam::ImageTextPushButton> m_ok;
  StrDup m_level_id;
  ResultsTable m_table;
  std::unique_ptr<gleam::PushScreenEffect> m_push_effect;
};

}  // namespace varok::game::gui
