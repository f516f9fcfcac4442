/*
 * Sends the PakFile calls to the published pak interface, or to the C library when none is
 * published. The choice is made anew at every call and a handle does not record which side opened
 * it, so publish before the first open and withdraw after the last close. One atomic pointer holds
 * the interface without owning it.
 */
#include "framework/media/PakFileFunctions.h"

#include <atomic>
#include <cstdio>

#include "platform/FileSystem.h"

namespace {

std::atomic<PakInterfaceBase*> gPublished{nullptr};

}  // namespace

PakInterfaceBase* LocatePakInterface() { return gPublished.load(std::memory_order_acquire); }

bool PublishPakInterface(PakInterfaceBase* pak) {
  PakInterfaceBase* expected = nullptr;
  // A failed exchange writes the current pointer into expected, so publishing the same interface
  // twice still returns true, while a different second one gets false.
  return gPublished.compare_exchange_strong(expected, pak, std::memory_order_acq_rel) ||
         expected == pak;
}

void WithdrawPakInterface(PakInterfaceBase* pak) {
  PakInterfaceBase* expected = pak;
  // Clears the pointer only while it still equals pak, so a late withdrawal cannot remove another
  // interface.
  gPublished.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

PakFile* PakDiskOpen(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  // A folder, FIFO or device is never read: the C library opens a folder (and fails only at the
  // first read), waits on a FIFO for ever and reads /dev/zero without end.
  FILE* stream = platform::open_stream(path, mode);
  if (!stream) return nullptr;
  PakFile* file = new PakFile;
  file->stream = stream;
  return file;
}

int PakDiskClose(PakFile* file) {
  if (!file) return EOF;
  int result = file->stream ? std::fclose(file->stream) : 0;
  // The handle goes even when fclose fails, so it must not be used or closed again.
  delete file;
  return result;
}

PakFileHandle* PakFileOpen(const char* path, const char* mode) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->OpenFile(path, mode);
  return PakDiskOpen(path, mode);
}

int PakFileClose(PakFileHandle* file) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->CloseFile(file);
  return PakDiskClose(file);
}

int PakFileSeek(PakFileHandle* file, long offset, int origin) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->Seek(file, offset, origin);
  return file && file->stream ? std::fseek(file->stream, offset, origin) : -1;
}

int32_t PakFileTell(PakFileHandle* file) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return static_cast<int32_t>(pak->Tell(file));
  return file && file->stream ? static_cast<int32_t>(std::ftell(file->stream)) : -1;
}

size_t PakFileRead(void* destination, size_t elementSize, size_t count, PakFileHandle* file) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->Read(destination, elementSize, count, file);
  return file && file->stream ? std::fread(destination, elementSize, count, file->stream) : 0;
}
