/*
 * Turns 32-bit pixels into a complete PNG or JPEG file, in memory or on disk. EncodePng and
 * EncodeJpeg check the arguments and hand over to a function that drives the library row by row,
 * repacking the pixels into bytes. Library errors come back through setjmp and longjmp and end as
 * an empty vector. The file writers pass that vector straight to WriteBytes, which treats empty as
 * failure, so one check there covers bad arguments and encoding errors alike.
 */
#include "framework/app/ImageWriters.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The libraries' headers stay in this file alone.
#include <jpeglib.h>
#include <png.h>

#include "platform/FileSystem.h"

namespace Gleam {

namespace {

// Zero and negative sizes stop here, before the casts to unsigned types would turn -1 into a huge
// dimension.
bool ValidSize(int width, int height, const uint32_t* pixels) {
  return pixels != nullptr && width > 0 && height > 0;
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A null flush callback would make libpng use its own, which takes the io pointer for a FILE*;
// here that pointer is a vector.
void FlushNothing(png_structp) {}

// Kept apart from the vectors it fills: nothing with a destructor lives between setjmp and a
// longjmp from the library.
bool EncodePngInto(std::vector<uint8_t>* out, int width, int height, const uint32_t* pixels) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendPngBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_8 significant{};
  significant.red = significant.green = significant.blue = significant.alpha = 8;
  // Has to precede png_write_info, which writes out the header chunks set so far.
  png_set_sBIT(png, info, &significant);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    // Byte order is fixed here rather than left to the host's word layout.
    const uint32_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = source[x];
      uint8_t* d = row.data() + static_cast<size_t>(x) * 4;
      // Pixel 0x80FF4020 becomes the bytes FF 40 20 80: red, green, blue, then alpha.
      d[0] = static_cast<uint8_t>(p >> 16);
      d[1] = static_cast<uint8_t>(p >> 8);
      d[2] = static_cast<uint8_t>(p);
      d[3] = static_cast<uint8_t>(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The manager must stay the first member: the library holds only the manager's address, and
// JpegErrorExit casts it back to the whole struct to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// The library's own handler ends the process.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegNoMessage(j_common_ptr) {}

bool EncodeJpegInto(std::vector<uint8_t>* out, std::vector<uint8_t>* row, int width, int height,
                    const uint32_t* pixels, int quality) {
  jpeg_compress_struct info{};
  JpegError error{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Fills in the default handlers, so the two replacements have to come after it.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.output_message = JpegNoMessage;
  // Set before jpeg_create_compress, which can already raise an error.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Reads in_color_space, so that is set first; the quality follows, because the defaults would
  // overwrite its tables.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint32_t* source = pixels + static_cast<size_t>(info.next_scanline) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = source[x];
      uint8_t* d = row->data() + static_cast<size_t>(x) * 3;
      d[0] = static_cast<uint8_t>(p >> 16);
      d[1] = static_cast<uint8_t>(p >> 8);
      d[2] = static_cast<uint8_t>(p);
    }
    JSAMPROW line = row->data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  // buffer and size have their final values only after jpeg_finish_compress, and the copy has to
  // come before the free below.
  out->assign(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return true;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Checked before the file is opened, so a failed encode leaves a file already at that path
  // untouched.
  if (bytes.empty()) return false;
  platform::FileHandle file = platform::open_file(path, platform::kAccessWrite, platform::Disposition::CreateAlways);
  if (file == platform::kInvalidFile) return false;
  bool written = platform::write_file(file, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
  // The close stands first in the expression so that it also runs after a short write.
  return platform::close_file(file) && written;
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint32_t* pixels) {
  std::vector<uint8_t> out;
  if (!ValidSize(width, height, pixels) || !EncodePngInto(&out, width, height, pixels)) return {};
  return out;
}

std::vector<uint8_t> EncodeJpeg(int width, int height, const uint32_t* pixels, int quality) {
  std::vector<uint8_t> out;
  if (!ValidSize(width, height, pixels)) return {};
  // Owned here rather than in EncodeJpegInto, so that a longjmp there does not skip its
  // destructor.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  if (!EncodeJpegInto(&out, &row, width, height, pixels, quality)) return {};
  return out;
}

bool WritePngFile(const std::string& path, int width, int height, const uint32_t* pixels) {
  return WriteBytes(path, EncodePng(width, height, pixels));
}

bool WriteJpegFile(const std::string& path, int width, int height, const uint32_t* pixels, int quality) {
  return WriteBytes(path, EncodeJpeg(width, height, pixels, quality));
}

}  // namespace Gleam
