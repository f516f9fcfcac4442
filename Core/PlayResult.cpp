#include "Core/PlayResult.h"

#include "Core/KeptValues.h"
#include "src/varok/AbstractFactory.h"

namespace varok::game::core {

namespace {

Factory<ScoreLevelResult> score_level_result_factory(ScoreLevelResult::type_name);
Factory<GameScoreResult> game_score_result_factory(GameScoreResult::type_name);
Factory<GameTimeResult> game_time_result_factory(GameTimeResult::type_name);
TypeNameRegistration<PlayResultI> play_result_type_name("class varok::game::core::PlayResultI");
TypeNameRegistration<LevelResultBase> level_result_type_name("class varok::game::core::LevelResultBase");
TypeNameRegistration<GameValueResult> game_value_result_type_name("class varok::game::core::GameValueResult");

constexpr uint32_t result_version = 0;

// Results of another kind compare as the lowest value: the callers never mix kinds, and a
// mix read from a file must not crash.
int32_t score_of(const PlayResultI& other) {
  const auto* score = dynamic_cast<const ScoreLevelResult*>(&other);
  return score ? score->score() : INT32_MIN;
}

}  // namespace

void LevelResultBase::write(io::OStream& out) const {
  out.write_u32(result_version);
  out.write_string(m_player_name);
  out.write_string(m_level_id);
}

void LevelResultBase::read(io::IStream& in) {
  m_player_name = StrDup();
  m_level_id = StrDup();
  if (in.read_u32() != result_version || !in.ok()) return;
  in.read_string(m_player_name);
  in.read_string(m_level_id);
}

void ScoreLevelResult::write(io::OStream& out) const {
  LevelResultBase::write(out);
  out.write_u32(result_version);
  out.write_i32(m_score);
}

void ScoreLevelResult::read(io::IStream& in) {
  LevelResultBase::read(in);
  m_score = 0;
  if (in.read_u32() != result_version || !in.ok()) return;
  // The results file holds every player's best results: a score outside the points' ends is
  // reported and kept to them, rather than losing the table or ranking a wrapped sum.
  m_score = kept_value(in, in.read_i32(), kept::points, "result score");
}

bool ScoreLevelResult::equals(const PlayResultI& other) const { return m_score == score_of(other); }

bool ScoreLevelResult::is_worse_than(const PlayResultI& other) const { return m_score < score_of(other); }

void GameValueResult::write(io::OStream& out) const {
  out.write_u32(result_version);
  out.write_i32(m_value);
}

void GameValueResult::read(io::IStream& in) {
  m_value = 0;
  if (in.read_u32() != result_version || !in.ok()) return;
  // A game's score or time, 1e9 for none yet: the points' ends hold both.
  m_value = kept_value(in, in.read_i32(), kept::points, "result value");
}

bool GameValueResult::equals(const PlayResultI& other) const { return m_value == value_of(other); }

int32_t GameValueResult::value_of(const PlayResultI& other) {
  const auto* value = dynamic_cast<const GameValueResult*>(&other);
  return value ? value->m_value : INT32_MIN;
}

}  // namespace varok::game::core
