#pragma once
// The repository's folders that the core tests read (the build gives its place as
// VAROK_REPOSITORY).
#include <string>

namespace varok::game::core::test {

inline std::string repository_root() { return VAROK_REPOSITORY; }
// The campaign documents that the progress and player samples are written over.
inline std::string campaign_fixtures() { return repository_root() + "/tests/data/campaign"; }

}  // namespace varok::game::core::test
