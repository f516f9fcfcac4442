// Reads arbitrary bytes as a pak archive: the directory, and every entry through the file
// functions. Whatever the bytes, nothing may be read outside the mapping, and nothing may crash,
// leak or hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "framework/media/PakFormat.h"
#include "framework/media/PakInterface.h"

namespace {

// The archive file each input is written to; removed when the run ends.
struct ScratchFile {
  std::string path = "/tmp/pak_directory_fuzz_" + std::to_string(::getpid()) + ".pak";
  ~ScratchFile() { std::remove(path.c_str()); }
};

const std::string& scratch_path() {
  static const ScratchFile file;
  return file.path;
}

void read_entry(PakInterface& pak, const std::string& name) {
  PakFile* file = pak.OpenFile(name.c_str(), "rb");
  if (!file) return;
  char buffer[64];
  while (pak.Read(buffer, 3, sizeof buffer / 3, file) > 0) {
  }
  pak.Seek(file, -5, SEEK_END);
  while (pak.ReadChar(file) != EOF) {
  }
  pak.Seek(file, 0, SEEK_SET);
  while (pak.ReadLine(buffer, sizeof buffer, file)) {
  }
  pak.Seek(file, 1, SEEK_SET);
  while (pak.ReadWideChar(file) != 0xFFFF) {
  }
  pak.UnreadChar('x', file);
  pak.CloseFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<PakRecord> records;
  std::string error;
  bool valid = ReadPakDirectory(data, size, records, error);
  for (const PakRecord& r : records) {
    if (uint64_t(r.start) + r.size > size) __builtin_trap();  // an entry outside the archive
  }
  {
    std::ofstream out(scratch_path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  PakInterface pak;
  if (pak.AddPakFile(scratch_path()) != valid) __builtin_trap();
  for (const PakRecord& r : records) read_entry(pak, r.name);
  PakFindData find;
  if (PakFindHandle search = pak.FindFirst("*.*", &find)) {
    for (int i = 0; i < 64 && pak.FindNext(search, &find); ++i) {
    }
    pak.FindClose(search);
  }
  return 0;
}
