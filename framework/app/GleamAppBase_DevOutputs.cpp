// Developer outputs of the application object (screenshots, the image-list dump), the product
// version and opening web addresses.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "framework/common/Common.h"
#include "framework/common/CriticalSection.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/app/GleamAppBase.h"
#include "framework/app/GleamAppBaseImpl.h"
#include "framework/graphics/Graphics.h"
#include "framework/app/ImageWriters.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureGrid.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

namespace Gleam {

namespace {

// Thumbnails are square whatever the picture's shape. The page's WIDTH and HEIGHT use the same
// number, so they are shown at the size they are written.
constexpr int kThumbSize = 64;
constexpr int kThumbQuality = 80;

// Holds the lock from construction to the end of the scope, so the early return in TakeScreenshot
// lets go of it too. It can't be copied, because a second guard on the same lock would call Leave
// once more than Enter.
class LockGuard {
 public:
  explicit LockGuard(CriticalSection& lock) : held(lock) { held.Enter(); }
  ~LockGuard() { held.Leave(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  CriticalSection& held;
};

std::string Thousands(int64_t value) {
  return ToNarrowString(FormatWithThousands(static_cast<int32_t>(value)));
}

// The memory one image holds, part by part.
struct ImageMemory {
  // Not owned. It stays null in the record that only adds up the totals.
  MemoryImage* image = nullptr;
  int64_t bits = 0;
  int64_t surface = 0;
  int64_t palette = 0;
  int64_t native = 0;
  int64_t alphaRuns = 0;
  int64_t additiveRuns = 0;
  int64_t texture = 0;
  int64_t Total() const { return bits + surface + palette + native + alphaRuns + additiveRuns + texture; }
};

// Works the sizes out from the image's dimensions and from which parts are present; only the
// texture's size is a stored byte count. A 100 x 50 image has p = 5000, so its bits count as 20000
// bytes. A part that is absent stays 0, which AmountCell later shows as an empty cell.
ImageMemory MeasureImage(MemoryImage* image) {
  ImageMemory m;
  m.image = image;
  const int64_t p = static_cast<int64_t>(image->width) * image->height;
  if (image->bits) m.bits = p * 4;
  if (auto* surfaceImage = dynamic_cast<DDImage*>(image); surfaceImage != nullptr && surfaceImage->surface != nullptr)
    m.surface = p * 4;
  // For the 100 x 50 image this is 5000 + 1024 = 6024 bytes.
  if (image->colourTable) m.palette = p + 1024;
  // With a colour table the amount is a flat 1024 whatever the image's size; without one it grows
  // with the pixels, 20000 bytes for 100 x 50.
  if (image->nativeData) m.native = image->colourTable ? 1024 : p * 4;
  if (image->alphaRuns) m.alphaRuns = p;
  if (image->additiveRuns) m.additiveRuns = p;
  if (image->textureData != nullptr) m.texture = image->textureData->textureBytes;
  return m;
}

const char* TextureFormatName(uint32_t format) {
  switch (format) {
    case TextureFormatA8R8G8B8:
      return "A8R8G8B8";
    case TextureFormatA4R4G4B4:
      return "A4R4G4B4";
    case TextureFormatR5G6B5:
      return "R5G6B5";
    case TextureFormatP8:
      return "Palette8";
    default:
      // An unknown format leaves the name blank; the texture cell still shows its byte count.
      return "";
  }
}

std::string AmountCell(const char* label, int64_t amount) {
  // The cell is written even for nothing, since leaving it out would shift the rest of the row one
  // column to the left.
  if (amount == 0) return "<TD>&nbsp;</TD>\n";
  return std::string("<TD>") + label + "<BR>" + Thousands(amount) + "</TD>\n";
}

std::string FlagCell(const char* label, bool flag) {
  return std::string("<TD>") + (flag ? label : "&nbsp;") + "</TD>\n";
}

std::string NumberCell(int64_t amount) { return "<TD>" + Thousands(amount) + "</TD>\n"; }

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // The reentrant form: other threads may ask the time too.
  if (::localtime_r(&now, &local) == nullptr) return "\n";
  char text[64];
  // strftime returns 0 when the text does not fit, and the buffer's contents are then unspecified,
  // so it must not be returned.
  if (std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &local) == 0) return "\n";
  return text;
}

// A tolerant writer: a file that cannot be opened swallows what is written to it.
class TextFile {
 public:
  explicit TextFile(const std::string& path)
      : file(platform::open_file(path, platform::kAccessWrite, platform::Disposition::CreateAlways)) {}
  ~TextFile() {
    if (file != platform::kInvalidFile) platform::close_file(file);
  }
  // A copy would close the same file handle a second time.
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  void Write(const std::string& text) {
    if (file != platform::kInvalidFile) platform::write_file(file, text.data(), text.size());
  }

 private:
  platform::FileHandle file;
};

}  // namespace

void GleamAppBase::TakeScreenshot() {
  std::string folder = GetCommonAppDataFolder() + "_screenshots";
  MakeDirectories(folder);
  folder += "/";

  // The new number is one above the highest found, so gaps are not filled: with image1.png and
  // image7.png there, the next is image8.png. An empty folder starts at image1.png.
  int highest = 0;
  for (const platform::FolderEntry& entry : platform::list_folder(folder + "*.png")) {
    int number = 0;
    // sscanf returns 1 once the number is read, whether or not the rest matches, so image12b.png
    // counts as 12 as well. That can only skip numbers, not reuse one.
    if (std::sscanf(entry.name.c_str(), "image%d.png", &number) == 1) highest = std::max(highest, number);
  }
  const std::string path = folder + "image" + std::to_string(highest + 1) + ".png";

  DDInterface* device = impl->displayDevice.get();
  if (device != nullptr && device->drawSurface != nullptr) {
    // Held until the return, so it covers writing the file as well as reading the surface.
    LockGuard lock(device->displayLock);
    // The temporary image holds a reference of its own, so the device keeps its surface.
    DDImage frame(device);
    frame.AttachSurface(device->drawSurface);
    // Asked for while the surface is still attached; ReleaseSurface must not come before it.
    uint32_t* pixels = frame.GetBits();
    frame.ReleaseSurface();
    // Without pixels no file is written, and the widget drawing below is not tried instead.
    if (pixels != nullptr) {
      WritePngFile(path, frame.width, frame.height, frame.GetBits());
      // Writing the picture held the loop up; that time is not to be caught up.
      ResetFrameTimer();
    }
    return;
  }

  // With no surface to read, the widgets are drawn afresh into a cleared image of the
  // application's size. Without a widget manager the cleared image is written as it is.
  auto frame = std::make_unique<MemoryImage>();
  frame->CreateBlank(width, height);
  frame->ClearAll();
  if (impl->widgetManager) {
    Graphics g(frame.get());
    impl->widgetManager->RenderWidgetsToImage(&g);
  }
  WritePngFile(path, frame->width, frame->height, frame->GetBits());
  ResetFrameTimer();
}

void GleamAppBase::WriteImageListDump() {
  const std::string common = GetCommonAppDataFolder();
  const std::string folder = common + "_dump";
  DeleteFolderTree(folder);
  // A folder just deleted may still be on its way out; creating it again only fails once it
  // is really there.
  while (platform::make_folder(folder)) platform::sleep_ms(100);

  TextFile html(common + "_dump\\imagelist.html");
  html.Write("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>");
  html.Write(LocalTimeText());
  html.Write("</B></FONT><BR>\n");

  // Held throughout: the copies below join and leave the image set, and no image may go away
  // while it is being listed.
  LockGuard lock(impl->displayLock);
  std::vector<ImageMemory> listed;
  listed.reserve(impl->images.size());
  // The set is walked to its end before any copy is made. Copying inside this loop would change
  // the set while it is being iterated.
  for (MemoryImage* image : impl->images) listed.push_back(MeasureImage(image));
  // Largest first, and images of equal size keep the set's order. File numbers follow this order,
  // so img0000.png belongs to the image that takes the most memory.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const ImageMemory& a, const ImageMemory& b) { return a.Total() > b.Total(); });

  // Sums for the last row, column by column. All seven parts are added, so total equals
  // totals.Total(); a part added to ImageMemory has to be added here and in Total() as well.
  ImageMemory totals;
  int64_t total = 0;
  for (const ImageMemory& m : listed) {
    total += m.Total();
    totals.bits += m.bits;
    totals.palette += m.palette;
    totals.surface += m.surface;
    totals.texture += m.texture;
    totals.native += m.native;
    totals.alphaRuns += m.alphaRuns;
    totals.additiveRuns += m.additiveRuns;
  }

  html.Write("Total Image Allocation: " + Thousands(total) + " bytes<BR>");
  html.Write("<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>");

  int k = 0;
  for (const ImageMemory& m : listed) {
    MemoryImage* image = m.image;
    char imgName[32];
    char thumbName[32];
    std::snprintf(imgName, sizeof imgName, "img%04d.png", k);
    std::snprintf(thumbName, sizeof thumbName, "thumb%04d.jpg", k);
    // Counted up before the skip below, so an image without pixels still uses up its number.
    ++k;

    html.Write("<TR>\n");
    html.Write(std::string("<TD><A HREF=") + imgName + "><IMG SRC=" + thumbName + " WIDTH=" +
               std::to_string(kThumbSize) + " HEIGHT=" + std::to_string(kThumbSize) + "></A></TD>\n");
    html.Write("<TD ALIGN=RIGHT>" + std::to_string(image->width) + " x " + std::to_string(image->height) + "<BR>" +
               Thousands(m.Total()) + " bytes</TD>\n");
    html.Write(AmountCell("mBits", m.bits));
    html.Write(AmountCell("Palletized", m.palette));
    html.Write(AmountCell("DDSurface", m.surface));
    // A nonzero amount can only have come from textureData, so the pointer is not null in the
    // other branch.
    if (m.texture == 0) {
      html.Write("<TD>&nbsp;</TD>\n");
    } else {
      html.Write(std::string("<TD>Texture<BR>") + TextureFormatName(image->textureData->format) + "<BR>" +
                 Thousands(m.texture) + "</TD>\n");
    }
    html.Write(FlagCell("Volatile", image->surfaceBlitFlag));
    html.Write(FlagCell("Forced", image->alphaFlagsForced));
    html.Write(FlagCell("HasAlpha", image->hasAlpha));
    html.Write(FlagCell("HasTrans", image->hasTransparency));
    html.Write(AmountCell("NativeAlpha", m.native));
    html.Write(AmountCell("RLAlpha", m.alphaRuns));
    html.Write(AmountCell("RLAdditive", m.additiveRuns));
    html.Write("<TD>" + (image->filePath.empty() ? std::string("&nbsp;") : image->filePath) + "</TD>\n");
    html.Write("</TR>\n");

    MemoryImage copy(*image);
    const uint32_t* pixels = copy.GetBits();
    // The table row is already complete here; only the two picture files are left out.
    if (pixels == nullptr || copy.width <= 0 || copy.height <= 0) continue;
    std::vector<uint32_t> thumb(static_cast<size_t>(kThumbSize) * kThumbSize);
    for (int i = 0; i < kThumbSize; ++i) {
      // Takes the one source pixel under the middle of each thumbnail pixel, without blending. For
      // a height of 200, row 0 gives 100 / 64 = 1 and row 63 gives 12700 / 64 = 198. Since i + 0.5
      // stays below 64, y stays below the height, even for an image one pixel high.
      const int y = static_cast<int>(copy.height * (i + 0.5)) / kThumbSize;
      for (int j = 0; j < kThumbSize; ++j) {
        const int x = static_cast<int>(copy.width * (j + 0.5)) / kThumbSize;
        thumb[static_cast<size_t>(i) * kThumbSize + static_cast<size_t>(j)] =
            pixels[static_cast<size_t>(y) * static_cast<size_t>(copy.width) + static_cast<size_t>(x)];
      }
    }
    WriteJpegFile(common + "_dump\\" + thumbName, kThumbSize, kThumbSize, thumb.data(), kThumbQuality);
    WritePngFile(common + "_dump\\" + imgName, copy.width, copy.height, pixels);
  }

  // The cells must keep the column order of the image rows: the label stands under the thumbnails
  // and the grand total under the sizes.
  html.Write("<TD>Totals</TD>\n");
  html.Write(NumberCell(total));
  html.Write(NumberCell(totals.bits));
  html.Write(NumberCell(totals.palette));
  html.Write(NumberCell(totals.surface));
  html.Write(NumberCell(totals.texture));
  // The four flag columns have nothing to add up.
  for (int i = 0; i < 4; ++i) html.Write("<TD>&nbsp;</TD>\n");
  html.Write(NumberCell(totals.native));
  html.Write(NumberCell(totals.alphaRuns));
  html.Write(NumberCell(totals.additiveRuns));
  html.Write("<TD>&nbsp;</TD>\n");
  html.Write("</TABLE></CENTER></BODY></HTML>\n");
}

// No version resources exist here: the program's own file answers the version the application
// declares in productVersion, any other file has none.
std::string GleamAppBase::GetProductVersion(const std::string& filePath) {
  const std::string self = platform::executable_path();
  if (filePath.empty() || self.empty()) return {};
  // Compares the two full paths as text, not the files themselves.
  if (GetFullPath(filePath) != GetFullPath(self)) return {};
  return productVersion;
}

// Asking again for the address already being opened returns true without opening it twice, and
// that repeat's shutdownAfter is ignored. A different address replaces the one under way. After a
// successful start openingUrl stays set until OnUrlOpened or OnUrlOpenFailed clears it, so true
// means under way, not opened.
bool GleamAppBase::OpenUrl(const std::string& url, bool shutdownAfter) {
  if (impl->openingUrl && impl->urlBeingOpened == url) return true;
  impl->shutdownAfterUrl = shutdownAfter;
  // Set before the open call: OnUrlOpenFailed clears the flag, and setting it afterwards would
  // leave a failed address marked as still opening.
  impl->openingUrl = true;
  impl->urlBeingOpened = url;
  impl->urlOpenedTime = platform::tick_count_ms();
  if (!platform::open_web_address(url)) {
    OnUrlOpenFailed(url);
    return false;
  }
  return true;
}

// The address itself is kept, but with the flag cleared the same one can be tried again at once.
void GleamAppBase::OnUrlOpenFailed(const std::string& /*url*/) { impl->openingUrl = false; }

void GleamAppBase::OnUrlOpened(const std::string& /*url*/) {
  impl->openingUrl = false;
  // Uses the choice made by the latest OpenUrl call that was not a repeat.
  if (impl->shutdownAfterUrl) Shutdown();
}

}  // namespace Gleam
