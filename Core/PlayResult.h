#pragma once
// Stored outcomes of play: a level's score by a player, the whole game's score, a time. Tables and
// records order them only through the results' own comparison, so a table never needs to know
// which kind it holds.
#include <cstdint>

#include "src/varok/Stream.h"
#include "src/varok/Strings.h"

namespace varok::game::core {

class PlayResultI : public io::Object {
 public:
  // Both compare with a result of the same kind.
  virtual bool equals(const PlayResultI& other) const = 0;
  virtual bool is_worse_than(const PlayResultI& other) const = 0;
};

class LevelResultBase : public PlayResultI {
 public:
  LevelResultBase() = default;
  LevelResultBase(StrDup player_name, StrDup level_id) : m_player_name(player_name), m_level_id(level_id) {}

  // u32 version 0, the player's name, the level id; another version reads nothing more.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  StrDup player_name() const { return m_player_name; }
  StrDup level_id() const { return m_level_id; }

 private:
  StrDup m_player_name;
  StrDup m_level_id;
};

class ScoreLevelResult : public LevelResultBase {
 public:
  static constexpr const char* type_name = "class varok::game::core::ScoreLevelResult";
  ScoreLevelResult() = default;
  ScoreLevelResult(StrDup player_name, StrDup level_id, int32_t score)
      : LevelResultBase(player_name, level_id), m_score(score) {}

  // The base body, u32 version 0, the score.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  bool equals(const PlayResultI& other) const override;
  bool is_worse_than(const PlayResultI& other) const override;
  int32_t score() const { return m_score; }

 private:
  int32_t m_score = 0;
};

// One value behind a version, kept by the game's score and by a time; only the ranking differs.
class GameValueResult : public PlayResultI {
 public:
  // u32 version 0, the value.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  bool equals(const PlayResultI& other) const override;

 protected:
  GameValueResult() = default;
  explicit GameValueResult(int32_t value) : m_value(value) {}
  static int32_t value_of(const PlayResultI& other);

  int32_t m_value = 0;
};

class GameScoreResult : public GameValueResult {
 public:
  static constexpr const char* type_name = "class varok::game::core::GameScoreResult";
  GameScoreResult() = default;
  explicit GameScoreResult(int32_t score) : GameValueResult(score) {}
  bool is_worse_than(const PlayResultI& other) const override { return m_value < value_of(other); }
  int32_t score() const { return m_value; }
};

class GameTimeResult : public GameValueResult {
 public:
  static constexpr const char* type_name = "class varok::game::core::GameTimeResult";
  GameTimeResult() = default;
  explicit GameTimeResult(int32_t time) : GameValueResult(time) {}
  // A longer time ranks lower.
  bool is_worse_than(const PlayResultI& other) const override { return m_value > value_of(other); }
  int32_t time() const { return m_value; }
};

}  // namespace varok::game::core
