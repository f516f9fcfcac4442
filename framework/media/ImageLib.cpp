/*
 * Turns an image name into decoded pixels. A read by name works out which files could answer, asks
 * the pak layer about them together, and tries the readers in table order; a reader loads the
 * whole file into memory and gives the bytes to its decoder. A second picture may then be merged
 * in as the alpha channel. Failure travels as a null image plus a reason kept per thread, so the
 * reason has to be fetched on the thread that did the read, before its next one. An image carries
 * the function that gives its pixel buffer back.
 */
#include "framework/media/ImageLib.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "framework/media/PakInterface.h"

namespace ImageLib {

uint32_t AlphaFillColor = 0xFFFFFF;

namespace {

thread_local std::string lastError;

// No image file of the game comes near this; a larger one is refused before it is read.
constexpr long kMaxFileSize = 256L * 1024 * 1024;

// Folds only A to Z, so the result does not depend on the locale; other bytes must match exactly.
bool SameTextIgnoringCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The whole file through the pak layer.
bool LoadFile(const std::string& fileName, std::vector<uint8_t>& bytes) {
  PakFile* file = p_fopen(fileName.c_str(), "rb");
  if (file == nullptr) {
    Fail("cannot open \"" + fileName + "\"");
    return false;
  }
  bool ok = p_fseek(file, 0, SEEK_END) == 0;
  long size = ok ? p_ftell(file) : -1;
  // A failed p_ftell gives a negative size, which has to be refused before the cast to size_t
  // below. Whichever step fails, the file is still closed.
  ok = ok && size >= 0 && size <= kMaxFileSize && p_fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    // An empty file counts as loaded and reaches the decoder with size 0; a short read is a
    // failure.
    ok = size == 0 || p_fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  p_fclose(file);
  if (!ok) Fail("cannot read \"" + fileName + "\"");
  return ok;
}

using Decoder = Image* (*)(const uint8_t*, size_t);

Image* ReadWith(Decoder decode, const std::string& fileName) {
  std::vector<uint8_t> bytes;
  if (!LoadFile(fileName, bytes)) return nullptr;
  // Cleared so that an empty reason after a null image can only mean that the decoder gave none;
  // otherwise the reason of an earlier read would be reported for this file.
  ClearLastError();
  Image* image = decode(bytes.data(), bytes.size());
  if (image == nullptr && lastError.empty()) Fail("cannot decode");
  // LoadFile's own reasons already name the file and have returned above, so only a decoder's
  // reason gets the name put in front.
  if (image == nullptr) lastError = "\"" + fileName + "\": " + lastError;
  return image;
}

// Switched by the application on the main thread, read by loader threads.
std::atomic<bool> j2kCodecLoaded{false};

struct Reader {
  const char* extension;
  Image* (*read)(const std::string&);
};

// The order in which a name without extension is tried.
constexpr Reader kReaders[] = {
    {".tga", ReadTgaImage}, {".jpg", ReadJpegImage}, {".gif", ReadGifImage},
    {".png", ReadPngImage}, {".j2k", ReadJ2kImage},  {".jp2", ReadJ2kImage},
};

}  // namespace

std::vector<std::string> ReaderExtensions() {
  std::vector<std::string> extensions;
  for (const Reader& reader : kReaders) extensions.emplace_back(reader.extension);
  return extensions;
}

Image::~Image() { release(pixels); }

Image* NewImage(int width, int height, bool cleared) {
  if (width <= 0 || height <= 0) return Fail("the picture is empty");
  // Multiplied in 64 bits, as 65536 x 65536 would overflow an int. The limit itself is allowed:
  // 16384 x 4096 is exactly kMaxPixels and passes.
  if (static_cast<int64_t>(width) * height > kMaxPixels) {
    return Fail("the picture's size " + std::to_string(width) + " x " + std::to_string(height) + " is too large");
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // One word past the last pixel for whoever takes the pixels over (ReleasePixels).
  Gleam::PixelArray pixels;
  try {
    pixels = Gleam::NewPooledArray<uint32_t>(count + 1, cleared);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  }
  auto* image = new Image;
  image->width = width;
  image->height = height;
  // The deleter goes with the pointer, because the destructor frees the buffer through it and
  // ReleasePixels hands both on.
  image->release = pixels.get_deleter();
  image->pixels = pixels.release();
  return image;
}

const std::string& GetLastError() { return lastError; }

Image* Fail(const std::string& reason) {
  lastError = reason;
  return nullptr;
}

void ClearLastError() { lastError.clear(); }

void LoadJ2kCodec() { j2kCodecLoaded = true; }

bool FreeJ2kCodec() {
  // Reads and clears the switch in one step, so of two simultaneous calls only one can get true.
  return j2kCodecLoaded.exchange(false);
}

bool IsJ2kCodecLoaded() { return j2kCodecLoaded; }

Image* ReadTgaImage(const std::string& fileName) { return ReadWith(DecodeTga, fileName); }
Image* ReadGifImage(const std::string& fileName) { return ReadWith(DecodeGif, fileName); }
Image* ReadPngImage(const std::string& fileName) { return ReadWith(DecodePng, fileName); }
Image* ReadJpegImage(const std::string& fileName) { return ReadWith(DecodeJpeg, fileName); }

Image* ReadJ2kImage(const std::string& fileName) {
  // Tested before the file is opened, and once per read: a decode already under way goes on when
  // the codec is freed.
  if (!j2kCodecLoaded) return Fail("\"" + fileName + "\": the JPEG-2000 codec is not loaded");
  return ReadWith(DecodeJ2k, fileName);
}

namespace {

// A name split the way ReadImageFile reads it: the folder part (with its separator), the name
// before the extension, and the extension with its dot ("" for none).
struct SplitName {
  size_t filePart = 0;
  std::string base;
  std::string extension;
};

// A dot counts only after the last separator, so "a.b/pic" has no extension. The base keeps its
// folder: "a.b/pic.tga" gives filePart 4, base "a.b/pic" and extension ".tga".
SplitName SplitImageName(const std::string& name) {
  SplitName split;
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.rfind('.');
  split.filePart = slash == std::string::npos ? 0 : slash + 1;
  split.base = name;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    split.base = name.substr(0, dot);
    split.extension = name.substr(dot);
  }
  return split;
}

bool ReaderFits(const Reader& reader, const std::string& extension) {
  return extension.empty() || SameTextIgnoringCase(extension, reader.extension);
}

std::string PrefixedAlphaName(const std::string& name, const SplitName& split) {
  return name.substr(0, split.filePart) + "_" + name.substr(split.filePart);
}

// Every file name a read of `name` may try, in the order it tries them.
void CandidateNames(const std::string& name, bool lookForAlpha, std::vector<std::string>& out) {
  const SplitName split = SplitImageName(name);
  // The table's spelling replaces the one given, so "PIC.TGA" is looked up as "PIC.tga".
  for (const Reader& reader : kReaders)
    if (ReaderFits(reader, split.extension)) out.push_back(split.base + reader.extension);
  if (lookForAlpha) {
    // Passing false ends the recursion after one level. For "ui/pic.png" the list is "ui/pic.png",
    // "ui/_pic.png", then "ui/pic_" with each of the six extensions.
    CandidateNames(PrefixedAlphaName(name, split), false, out);
    CandidateNames(split.base + "_", false, out);
  }
}

// Which candidates exist, asked once for a whole read: every candidate lies in the folder of the
// name read, and asking one at a time would read that folder again for each missing one.
class ExistingFiles {
 public:
  ExistingFiles(const std::string& name, bool lookForAlpha) {
    std::vector<std::string> candidates;
    CandidateNames(name, lookForAlpha, candidates);
    const std::string folder = name.substr(0, SplitImageName(name).filePart);
    std::vector<std::string> leaves;
    for (const std::string& candidate : candidates) {
      if (candidate.compare(0, folder.size(), folder) != 0) continue;
      // Both lists grow together, because Has relies on index i meaning the same file in m_names
      // and in the answer from p_FilesExist.
      m_names.push_back(candidate);
      leaves.push_back(candidate.substr(folder.size()));
    }
    m_exists = p_FilesExist(folder, leaves);
  }

  bool Has(const std::string& fileName) const {
    for (size_t i = 0; i < m_names.size(); ++i)
      if (m_names[i] == fileName) return m_exists[i];
    // A name outside the prepared list is still answered, by a question of its own.
    return p_FileExists(fileName.c_str());
  }

 private:
  std::vector<std::string> m_names;
  std::vector<bool> m_exists;
};

Image* ReadImageFileFrom(const std::string& name, bool lookForAlpha, const ExistingFiles& existing) {
  const SplitName split = SplitImageName(name);
  const std::string& base = split.base;
  const std::string& extension = split.extension;

  Image* image = nullptr;
  // Kept apart from lastError, which the alpha reads below overwrite. It stays as it is when no
  // candidate file exists.
  std::string error = "no image file for \"" + name + "\"";
  bool known = extension.empty();
  for (const Reader& reader : kReaders) {
    if (image != nullptr) break;
    if (!ReaderFits(reader, extension)) continue;
    known = true;
    std::string fileName = base + reader.extension;
    // Only a file that is there has something to say about why it gave nothing.
    if (!existing.Has(fileName)) continue;
    image = reader.read(fileName);
    // A file that fails does not end the search: the next fitting reader is tried, and the last
    // failure's reason is the one kept.
    if (image == nullptr) error = lastError;
  }
  if (!known) error = "\"" + name + "\": no reader for the extension \"" + extension + "\"";

  if (lookForAlpha) {
    Image* alpha = ReadImageFileFrom(PrefixedAlphaName(name, split), false, existing);
    if (alpha == nullptr) alpha = ReadImageFileFrom(base + "_", false, existing);
    if (alpha != nullptr && image != nullptr) {
      // With different sizes the alpha picture is dropped and the main one keeps the alpha it was
      // decoded with.
      if (alpha->width == image->width && alpha->height == image->height) {
        size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
        // The shift leaves only the blue byte of the alpha picture: 0xFF102030 with an alpha pixel
        // of 0xFF808080 becomes 0x80102030.
        for (size_t i = 0; i < count; ++i) image->pixels[i] = (image->pixels[i] & 0xFFFFFF) | (alpha->pixels[i] << 24);
      }
      delete alpha;
    } else if (alpha != nullptr) {
      size_t count = static_cast<size_t>(alpha->width) * static_cast<size_t>(alpha->height);
      // The mask keeps the top byte free for the alpha: with a fill of 0xFFFFFF, an alpha pixel of
      // 0xFF404040 becomes 0x40FFFFFF.
      const uint32_t fill = AlphaFillColor & 0xFFFFFF;
      for (size_t i = 0; i < count; ++i) alpha->pixels[i] = fill | (alpha->pixels[i] << 24);
      image = alpha;
    }
  }

  if (image == nullptr) return Fail(error);
  // A missing alpha file has left its reason in lastError although this read succeeded.
  ClearLastError();
  return image;
}

}  // namespace

Image* ReadImageFile(const std::string& name, bool lookForAlpha) {
  const ExistingFiles existing(name, lookForAlpha);
  return ReadImageFileFrom(name, lookForAlpha, existing);
}

}  // namespace ImageLib
