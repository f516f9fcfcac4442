/*
 * Blocks on a recursive mutex; only the holding thread may call Leave.
 */
#include "framework/common/CriticalSection.h"

namespace Gleam {

void CriticalSection::Enter() { mutex.lock(); }

void CriticalSection::Leave() { mutex.unlock(); }

}  // namespace Gleam
