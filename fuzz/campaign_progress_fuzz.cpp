// Reads arbitrary bytes as the body of a campaign progress, the first byte choosing the kind
// (graph, graph groups, random level). Reading must end normally or in the stream's failure,
// without a crash, a leak or a huge allocation; and a progress that was read must write out as
// bytes that read back and write out the same again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Core/CampaignProgress.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

namespace {

using namespace varok;
using game::core::CampaignProgressBase;

std::unique_ptr<CampaignProgressBase> make(uint8_t kind) {
  switch (kind % 3) {
    case 0: return std::make_unique<game::core::CampaignGraphProgress>();
    case 1: return std::make_unique<game::core::CampaignGraphGroupsProgress>();
    default: return std::make_unique<game::core::CampaignRandomLevelProgress>();
  }
}

bool load(CampaignProgressBase& progress, const char* data, size_t size) {
  io::MemBuf buffer;
  buffer.sputn(data, static_cast<std::streamsize>(size));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  try {
    progress.read(in);
  } catch (const Exception&) {
    return false;
  }
  return in.ok();
}

std::string save(const CampaignProgressBase& progress) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  progress.write(out);
  return std::string(buffer.data() ? buffer.data() : "", buffer.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string first;
  {
    std::unique_ptr<CampaignProgressBase> progress = make(data[0]);
    if (!load(*progress, reinterpret_cast<const char*>(data + 1), size - 1)) return 0;
    first = save(*progress);
  }
  std::unique_ptr<CampaignProgressBase> again = make(data[0]);
  if (!load(*again, first.data(), first.size())) __builtin_trap();
  if (save(*again) != first) __builtin_trap();
  return 0;
}
