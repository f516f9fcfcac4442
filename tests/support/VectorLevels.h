#pragma once
// The software drawing's vector levels as tests sweep them: the levels this processor runs, their
// names, and a guard that sets one for a scope.
#include <string>
#include <vector>

#include "framework/graphics/SoftwareBlend.h"

namespace testing_support {

// The levels this processor runs, the plain one first.
inline std::vector<Gleam::blend::VectorLevel> VectorLevels() {
  std::vector<Gleam::blend::VectorLevel> levels;
  for (int level = 0; level <= static_cast<int>(Gleam::blend::BestVectorLevel()); ++level) {
    levels.push_back(static_cast<Gleam::blend::VectorLevel>(level));
  }
  return levels;
}

inline std::string NameOf(Gleam::blend::VectorLevel level) {
  switch (level) {
    case Gleam::blend::VectorLevel::Plain:
      return "plain";
    case Gleam::blend::VectorLevel::Sse2:
      return "SSE2";
    case Gleam::blend::VectorLevel::Avx2:
      return "AVX2";
    case Gleam::blend::VectorLevel::Avx512:
      return "AVX-512";
  }
  return "?";
}

// Sets a level for one scope and puts the best one back afterwards.
class AtVectorLevel {
 public:
  explicit AtVectorLevel(Gleam::blend::VectorLevel level) { Gleam::blend::SetVectorLevel(level); }
  ~AtVectorLevel() { Gleam::blend::SetVectorLevel(Gleam::blend::BestVectorLevel()); }
  AtVectorLevel(const AtVectorLevel&) = delete;
  AtVectorLevel& operator=(const AtVectorLevel&) = delete;
};

}  // namespace testing_support
