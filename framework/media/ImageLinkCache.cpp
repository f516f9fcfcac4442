/*
 * Gives out pictures that are windows onto shared atlas textures. A lookup turns the image name
 * into a link path, takes the parsed link from the cache or reads it, takes or loads the texture
 * it names, and makes a new image showing the linked rectangle. Parsed links stay as long as the
 * cache, textures only until their use count falls to zero. One mutex guards the maps but is not
 * held while files are read and decoded, so two threads may do the same work, and the first to
 * insert wins. Every picture handed out needs one matching ReleaseAtlasImage call with its
 * texture.
 */
#include "framework/media/ImageLinkCache.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakInterface.h"

namespace Gleam {

namespace {

constexpr size_t kLinkFileLimit = 1024;

// The cast matters: std::isspace is undefined for the negative values a plain char can hold.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void SkipSpace(const std::string& text, size_t& at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
}

// A decimal integer after optional white space, as the C library's "%d" reads one; values
// beyond 32 bits are held at the nearest end.
bool ReadInteger(const std::string& text, size_t& at, int32_t& value) {
  // Works on a copy, so a failed read leaves the caller's position where it was.
  size_t p = at;
  SkipSpace(text, p);
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p]))) return false;
  int64_t v = 0;
  for (; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])); ++p) {
    // Holding the value at 2^32 keeps a long run of digits from overflowing 64 bits, yet leaves it
    // outside the 32-bit range: "99999999999" ends as INT32_MAX.
    v = std::min<int64_t>(v * 10 + (text[p] - '0'), int64_t{1} << 32);
  }
  if (negative) v = -v;
  value = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  at = p;
  return true;
}

std::string ReadLinkFile(const std::string& path) {
  std::string text;
  PakFile* file = p_fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  text.resize(kLinkFileLimit);
  // Cut to the bytes really read. A file that cannot be opened and an empty one both give empty
  // text, and so a record without a texture name.
  text.resize(p_fread(text.data(), 1, kLinkFileLimit, file));
  p_fclose(file);
  return text;
}

// The part of the rectangle that lies on the texture: a window never reads beyond its atlas.
Rect InsideTexture(const Rect& rect, const MemoryImage& texture) {
  // The sums are made in 64 bits, since x + width may pass the 32-bit range. On a texture 256
  // wide, x = -10 with width 50 gives left 0 and width 40; x = 300 gives left 256 and width 0.
  const int64_t left = std::clamp<int64_t>(rect.x, 0, texture.Width());
  const int64_t top = std::clamp<int64_t>(rect.y, 0, texture.Height());
  const int64_t right = std::clamp<int64_t>(int64_t{rect.x} + std::max(rect.width, 0), left, texture.Width());
  const int64_t bottom = std::clamp<int64_t>(int64_t{rect.y} + std::max(rect.height, 0), top, texture.Height());
  return Rect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
              static_cast<int32_t>(bottom - top));
}

}  // namespace

std::string ImageLinkCache::LinkFilePath(const std::string& imageName) {
  size_t dot = imageName.rfind('.');
  return (dot == std::string::npos ? imageName : imageName.substr(0, dot)) + ".ilnk";
}

void ImageLinkCache::ParseRect(const std::string& text, Rect& rect) {
  std::vector<int32_t> numbers;
  size_t at = 0;
  int32_t value = 0;
  // The limit lets a fifth number in, so that "1,2,3,4,5" is rejected by the count below and not
  // taken for its first four.
  while (numbers.size() <= 4 && ReadInteger(text, at, value)) {
    numbers.push_back(value);
    SkipSpace(text, at);
    if (at >= text.size()) break;
    ++at;  // the separator
  }
  if (numbers.size() == 4) rect = Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

void ImageLinkCache::ParseLinkText(const std::string& text, LinkRecord& record) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line;
    if (end == std::string::npos) {
      line = text.substr(start);
    } else {
      line = text.substr(start, end - start);
      // Written on Windows with CR LF; a file with bare LF ends keeps its lines whole.
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    // A line shorter than the key just compares unequal. When a key is repeated, the later line
    // replaces the earlier one.
    if (line.compare(0, 5, "rect=") == 0) ParseRect(line.substr(5), record.rect);
    else if (line.compare(0, 8, "texture=") == 0) record.textureName = line.substr(8);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

MemoryImage* ImageLinkCache::GetLinkedImage(const std::string& imageName, bool analyse) {
  const std::string linkPath = LinkFilePath(imageName);
  size_t slash = imageName.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : imageName.substr(0, slash);

  LinkRecord record;
  bool known = false;
  {
    std::lock_guard lock(mutex);
    auto it = links.find(linkPath);
    if (it != links.end()) {
      record = it->second;
      known = true;
    }
  }
  if (!known) {
    // A missing link file is not remembered, so such a name asks the pak layer again at each call.
    if (!p_FileExists(linkPath.c_str())) return nullptr;
    ParseLinkText(ReadLinkFile(linkPath), record);
    std::lock_guard lock(mutex);
    // If another thread stored the link first, its record is kept and used here too.
    record = links.try_emplace(linkPath, record).first->second;
  }
  if (record.textureName.empty()) return nullptr;

  // A name without a folder stays relative to the data folder; "/name" would be the disk's root.
  const std::string texturePath = folder.empty() ? record.textureName : folder + "/" + record.textureName;
  std::shared_ptr<MemoryImage> texture;
  {
    std::lock_guard lock(mutex);
    auto it = textures.find(texturePath);
    if (it != textures.end()) {
      texture = it->second;
      // Counted under the same lock that found it; otherwise a release on another thread could
      // drop the texture from the maps in between.
      ++uses[texture.get()].count;
    }
  }
  if (!texture) {
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadImageFile(texturePath, true));
    if (!decoded) return nullptr;
    auto made = std::make_shared<DDImage>();
    made->filePath = texturePath;
    // Taken before ReleasePixels, which sets both to 0.
    const int w = decoded->GetWidth(), h = decoded->GetHeight();
    made->TakeBits(decoded->ReleasePixels(), w, h, analyse);
    std::shared_ptr<MemoryImage> unused;
    std::lock_guard lock(mutex);
    auto [it, added] = textures.try_emplace(texturePath, made);
    // Another thread may have loaded it meanwhile; its texture is the one shared.
    if (!added) unused = std::move(made);
    texture = it->second;
    // The key is the texture's address, as that is all ReleaseAtlasImage is given; the stored path
    // leads it back to the entry in `textures`.
    Use& use = uses[texture.get()];
    use.texturePath = texturePath;
    ++use.count;
    // `unused` goes after the lock is left, by the order of destruction.
    (void)unused;
  }

  auto* window = new DDImage();
  // The use counted above stands for this window and keeps the texture in the cache after the
  // local pointer is gone.
  window->SetAtlasSource(texture.get(), InsideTexture(record.rect, *texture));
  return window;
}

void ImageLinkCache::ReleaseAtlasImage(Image* atlas) {
  // Declared before the lock, so it is destroyed after the mutex is free again.
  std::shared_ptr<MemoryImage> last;
  std::lock_guard lock(mutex);
  auto it = uses.find(atlas);
  if (it == uses.end()) return;
  if (--it->second.count > 0) return;
  auto texture = textures.find(it->second.texturePath);
  if (texture != textures.end()) {
    // Freed after the lock is left.
    last = std::move(texture->second);
    textures.erase(texture);
  }
  uses.erase(it);
}

int ImageLinkCache::GetTextureUseCount(const std::string& texturePath) {
  std::lock_guard lock(mutex);
  auto texture = textures.find(texturePath);
  if (texture == textures.end()) return 0;
  auto it = uses.find(texture->second.get());
  return it == uses.end() ? 0 : it->second.count;
}

ImageLinkCache& GetImageLinkCache() {
  // Made at the first call; the language guarantees that threads arriving together get one
  // finished object.
  static ImageLinkCache cache;
  return cache;
}

}  // namespace Gleam
