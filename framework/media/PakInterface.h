#pragma once
// The program's read-only virtual file system. Every data file is read through the p_ functions
// below: a read-only open finds the name in the memory-mapped pak archives first and falls back
// to the disk; every other open goes to the disk. Names are looked up the way Windows code
// wrote them ("Data/Images/../logo.png" and "DATA\LOGO.PNG" are the same entry); on disk the path
// resolver finds them whatever their case and separators.
//
// One interface serves the process (gPakInterface, made before main). The directory is filled
// at start-up and only read afterwards, so reads need no lock; a PakFile belongs to one thread.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class MappedFile;
}

struct PakMapping;

// One directory entry.
struct PakEntry {
  const PakMapping* mapping = nullptr;
  std::string name;  // as stored
  uint64_t fileTime = 0;
  int32_t start = 0;
  int32_t size = 0;
};

// An open file: a pak entry with its position, or a C library stream.
struct PakFile {
  const PakEntry* entry = nullptr;
  // The entry's bytes in the mapping, taken at the open: a pak added later may replace the
  // directory record, never the bytes an open file reads.
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t position = 0;
  FILE* stream = nullptr;
};

// The find data of a search (the Win32 record's fields that the game reads). The name has no
// length limit.
inline constexpr uint32_t kPakAttributeDirectory = 0x10;
struct PakFindData {
  uint32_t attributes = 0;
  uint64_t creationTime = 0;
  uint64_t lastAccessTime = 0;
  uint64_t lastWriteTime = 0;
  uint32_t sizeHigh = 0;
  uint32_t sizeLow = 0;
  std::string fileName;
};

struct PakSearch;
// A search in progress; null stands for an invalid handle.
using PakFindHandle = PakSearch*;

class PakInterfaceBase {
 public:
  virtual ~PakInterfaceBase() = default;
  virtual PakFile* OpenFile(const char* name, const char* mode) = 0;
  virtual int CloseFile(PakFile* file) = 0;
  virtual int Seek(PakFile* file, long offset, int origin) = 0;
  virtual long Tell(PakFile* file) = 0;
  virtual size_t Read(void* buffer, size_t elementSize, size_t count, PakFile* file) = 0;
  virtual int ReadChar(PakFile* file) = 0;
  virtual uint16_t ReadWideChar(PakFile* file) = 0;
  virtual int UnreadChar(int c, PakFile* file) = 0;
  virtual char* ReadLine(char* buffer, int size, PakFile* file) = 0;
  virtual int AtEnd(PakFile* file) = 0;
  virtual bool FileExists(const char* name) = 0;
  // FileExists for several names of one folder at once (see p_FilesExist).
  virtual std::vector<bool> FilesExist(const std::string& folder, const std::vector<std::string>& names) = 0;
  virtual bool IsInPak(const char* name) = 0;
  virtual PakFindHandle FindFirst(const char* pattern, PakFindData* data) = 0;
  virtual bool FindNext(PakFindHandle search, PakFindData* data) = 0;
  virtual bool FindClose(PakFindHandle search) = 0;
};

class PakInterface : public PakInterfaceBase {
 public:
  // Publishes itself when no interface of the process is published yet.
  PakInterface();
  // Unmaps every pak; withdraws the published pointer when it is this interface.
  ~PakInterface() override;
  PakInterface(const PakInterface&) = delete;
  PakInterface& operator=(const PakInterface&) = delete;

  // Maps the pak and enters its directory; a later entry of the same name wins. False when the
  // file cannot be mapped or is no usable pak (the reason is logged); a pak whose directory
  // does not fit the file is refused whole.
  bool AddPakFile(const std::string& path);

  PakFile* OpenFile(const char* name, const char* mode) override;
  int CloseFile(PakFile* file) override;
  int Seek(PakFile* file, long offset, int origin) override;
  long Tell(PakFile* file) override;
  size_t Read(void* buffer, size_t elementSize, size_t count, PakFile* file) override;
  int ReadChar(PakFile* file) override;
  uint16_t ReadWideChar(PakFile* file) override;
  int UnreadChar(int c, PakFile* file) override;
  char* ReadLine(char* buffer, int size, PakFile* file) override;
  int AtEnd(PakFile* file) override;
  bool FileExists(const char* name) override;
  std::vector<bool> FilesExist(const std::string& folder, const std::vector<std::string>& names) override;
  bool IsInPak(const char* name) override;
  PakFindHandle FindFirst(const char* pattern, PakFindData* data) override;
  bool FindNext(PakFindHandle search, PakFindData* data) override;
  bool FindClose(PakFindHandle search) override;

  // The lookup key of a stored name: every character upper-cased, separators unchanged.
  static std::string UpperCaseName(const std::string& name);
  // The lookup key of a name a caller passes: the current folder dropped from its front,
  // separators made single backslashes, "dir\.." parts resolved, upper-cased.
  static std::string NormalizePakPath(const char* name);

 private:
  bool FindInPaks(PakSearch* search, PakFindData* data);

  std::vector<std::unique_ptr<PakMapping>> m_mappings;
  std::map<std::string, PakEntry> m_directory;
};

// The interface made during static initialisation; the shell deletes it at exit.
extern PakInterface* gPakInterface;

// The file functions. Without a published interface they work on the C library directly.
PakFile* p_fopen(const char* name, const char* mode);
int p_fclose(PakFile* file);
int p_fseek(PakFile* file, long offset, int origin);
long p_ftell(PakFile* file);
size_t p_fread(void* buffer, size_t elementSize, size_t count, PakFile* file);
int p_fgetc(PakFile* file);
uint16_t p_fgetwc(PakFile* file);
void p_ungetc(int c, PakFile* file);
char* p_fgets(char* buffer, int size, PakFile* file);
int p_feof(PakFile* file);
bool p_FileExists(const char* name);
// Answer i is p_FileExists(folder + "/" + names[i]) ("folder" may end with its separator or be
// empty for the current folder), but the disk's folder is read at most once for all the names:
// a caller that tries many names of one folder, most of them missing, asks here.
std::vector<bool> p_FilesExist(const std::string& folder, const std::vector<std::string>& names);
