// PNG through libpng. Every kind of file is turned by libpng's transforms into 8-bit blue, green,
// red, alpha bytes per pixel, which on this little-endian machine is the 0xAARRGGBB word, so
// the rows are read straight into the image.
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "platform/FileSystem.h"

static_assert(std::endian::native == std::endian::little, "pixel words are read and written as BGRA bytes");

namespace ImageLib {

namespace {

// What the callbacks share; trivially destructible, as it lives across setjmp.
struct PngSource {
  const uint8_t* data;
  size_t size;
  // Never passes size; the subtraction in PakPngRead depends on it.
  size_t position;
  char message[160];
};

// libpng requires that an error handler does not return. The message is copied first, cut to 159
// characters if need be, because DecodeInto puts it into its failure text after the jump.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on.
void PngWarning(png_structp, png_const_charp) {}

void PakPngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below runs only when enough bytes are left.
  if (source->size - source->position < length) png_error(png, "Read Error");
  std::memcpy(out, source->data + source->position, length);
  source->position += length;
}

// Deflate cannot pack more than about 1032 bytes into one; a header that promises more raw
// data than that from the file's size is lying.
constexpr uint64_t kMaxInflation = 1100;

// Follows the order libpng needs: header, transforms, updated info, rows, end. The two libpng
// structures stay with DecodePng, which destroys them whichever way this returns; a finished image
// passes to the caller.
Image* DecodeInto(png_structp png, png_infop info, PngSource* source) {
  // Volatile because it is assigned after setjmp and read after a jump back. Otherwise its value
  // there would be indeterminate and a half-read image could not be freed reliably.
  Image* volatile image = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    delete image;
    return Fail(std::string("PNG: ") + source->message);
  }
  png_set_read_fn(png, source, PakPngRead);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
  // Multiplied in 64 bits and checked before any pixel memory is requested.
  if (static_cast<uint64_t>(width) * height > static_cast<uint64_t>(kMaxPixels)) {
    return Fail("PNG: the picture's size " + std::to_string(width) + " x " + std::to_string(height) +
                " is too large");
  }
  // Two extra bytes per row allow for the filter byte and for rounding partial bytes up. A 100 x
  // 50 picture with three 8-bit channels gives (300 + 2) * 50 = 15100.
  const uint64_t rawBytes = (static_cast<uint64_t>(width) * png_get_channels(png, info) * bitDepth / 8 + 2) * height;
  if (rawBytes > (source->size + 1024) * kMaxInflation) return Fail("PNG: the picture is larger than its data");

  png_set_expand(png);
  // Pictures without alpha get an opaque fourth byte, so that each pixel fills one word.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Sixteen-bit channels keep their high byte, as other readers do.
  png_set_strip_16(png);
  const int passes = png_set_interlace_handling(png);
  // The transforms must be requested before this call; after it the row size describes the
  // converted pixels.
  png_read_update_info(png, info);
  // Rows are written straight into the image, so any other row size would miss or overrun the
  // pixels.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return Fail("PNG: unexpected row layout");

  image = NewImage(static_cast<int>(width), static_cast<int>(height), false);
  if (image == nullptr) return nullptr;
  // An interlaced picture takes several passes over the same rows, each adding pixels to those
  // already there, so the image must be kept between passes.
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, reinterpret_cast<png_bytep>(image->pixels + static_cast<size_t>(y) * width), nullptr);
    }
  }
  // An error raised after the last row still jumps back and discards the image.
  png_read_end(png, nullptr);
  return image;
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// The byte vector belongs to EncodePng, so a jump back to the setjmp here skips no destructor of
// it.
bool EncodeInto(png_structp png, png_infop info, std::vector<uint8_t>* out, const Image* image) {
  // The write structure is created without handlers of its own, so libpng's default error handling
  // jumps here.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendPngBytes, FlushNothing);
  png_color_8 significant{};
  significant.red = significant.green = significant.blue = significant.alpha = 8;
  png_set_sBIT(png, info, &significant);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Pixels lie in memory with blue first, while the file wants red first.
  png_set_bgr(png);
  for (int y = 0; y < image->height; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(image->pixels + static_cast<size_t>(y) * image->width));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

Image* DecodePng(const uint8_t* data, size_t size) {
  // The preset text is reported if a jump happens without a message of its own. The source must
  // outlive png, which keeps a pointer to it.
  PngSource source{data, size, 0, "damaged file"};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngError, PngWarning);
  if (png == nullptr) return Fail("PNG: cannot start the decoder");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Fail("PNG: cannot start the decoder");
  }
  Image* image = DecodeInto(png, info, &source);
  // Reached after success and failure alike; the image does not depend on these structures.
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

bool EncodePng(const Image* image, std::string& out) {
  if (image == nullptr || image->pixels == nullptr || image->width <= 0 || image->height <= 0) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<uint8_t> bytes;
  const bool encoded = EncodeInto(png, info, &bytes, image);
  png_destroy_write_struct(&png, &info);
  if (!encoded) return false;
  // The caller's string is replaced only once the whole picture has been encoded.
  out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

bool WritePngFile(const std::string& path, const Image* image) {
  std::string bytes;
  // Encoding finishes in memory first, so a picture that cannot be encoded leaves an existing file
  // untouched.
  return EncodePng(image, bytes) && platform::write_file_atomically(path, bytes);
}

}  // namespace ImageLib
