#pragma once
// The client side of the pak file system: the lookup of the process's published interface and
// the five functions that read a whole data file through it (or through the C library when no
// interface is published).
//
// On Windows the interface's address was shared through a named block of shared memory so that
// separately built modules met in one interface. Every module of this program is linked into one
// executable, so the block is one process-wide pointer; the first interface published keeps it.
#include <cstddef>
#include <cstdint>

#include "framework/media/PakInterface.h"

using PakFileHandle = PakFile;

// The published interface, or null.
PakInterfaceBase* LocatePakInterface();
// Publishes the interface unless one is published already; true when it now is the one.
bool PublishPakInterface(PakInterfaceBase* pak);
// Withdraws the interface when it is the published one.
void WithdrawPakInterface(PakInterfaceBase* pak);

PakFileHandle* PakFileOpen(const char* path, const char* mode);
int PakFileClose(PakFileHandle* file);
int PakFileSeek(PakFileHandle* file, long offset, int origin);
int32_t PakFileTell(PakFileHandle* file);
size_t PakFileRead(void* destination, size_t elementSize, size_t count, PakFileHandle* file);

// The C library side, which the interface also uses for files it does not find in a pak. The
// path goes through the path resolver; a read opens only a regular file, never a folder, FIFO or
// device. Handles hold the stream only.
PakFile* PakDiskOpen(const char* path, const char* mode);
int PakDiskClose(PakFile* file);
