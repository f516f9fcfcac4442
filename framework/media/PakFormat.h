#pragma once
// The pak archive format, shared by the reader (PakInterface), the packer tool, the tests and
// the fuzz target. Every stored byte is XORed with kPakScramble. Descrambled, a pak is the magic,
// the version 0, directory records (flags, name length, name, size, FILETIME) up to one whose
// flags have bit 7 set, and then the data of every entry in directory order without gaps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint8_t kPakScramble = 0xF7;
inline constexpr uint32_t kPakMagic = 0xBAC04AC0u;
inline constexpr uint32_t kPakVersion = 0;
inline constexpr uint8_t kPakEndFlag = 0x80;

// One directory record as read.
struct PakRecord {
  std::string name;       // as stored: backslash separators, any case
  uint64_t fileTime = 0;  // a Windows FILETIME: 100 ns units since 1601-01-01 UTC
  uint32_t start = 0;     // of the data within the pak file
  uint32_t size = 0;
};

// Reads the directory of a whole pak (scrambled bytes as stored). On success the records carry
// their final starts. Fails, with a reason in `error`, for a wrong magic or version, and for a
// directory that does not fit the file: a record cut short by the end of the file, or an entry
// whose data would lie beyond it. Entries start at offsets below 2^31, as the readers hold them
// in signed 32-bit numbers.
bool ReadPakDirectory(const uint8_t* data, size_t size, std::vector<PakRecord>& records,
                      std::string& error);

// One entry to pack.
struct PakSource {
  std::string name;  // stored as given; readers find only backslash-separated names
  std::string data;
  uint64_t fileTime = 0;
};

// The bytes of a pak holding the entries in the given order (scrambled, ready to be written).
// Names longer than 255 bytes cannot be stored: false with a reason.
bool BuildPak(const std::vector<PakSource>& entries, std::string& pak, std::string& error);

// XORs the bytes with the scramble constant (the operation is its own inverse).
void ScramblePakBytes(uint8_t* bytes, size_t count);
void CopyDescrambled(uint8_t* target, const uint8_t* source, size_t count);

// Seconds since 1970 and the FILETIME of the same moment.
uint64_t FileTimeFromUnixSeconds(int64_t seconds);
int64_t UnixSecondsFromFileTime(uint64_t fileTime);
