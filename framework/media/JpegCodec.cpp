// JPEG through libjpeg. The source manager hands the library the whole file at once; when the
// library wants more than there is, a file cut short is finished with an end-of-image marker
// (and the library warns), so the part that arrived is still decoded. The extended output
// formats of libjpeg-turbo give the pixel words directly.
#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "platform/FileSystem.h"

// jpeglib.h needs size_t and FILE declared before it; jerror.h gives the message macros.
#include <jpeglib.h>
#include <jerror.h>

static_assert(std::endian::native == std::endian::little, "pixel words are read as BGRA bytes");

namespace ImageLib {

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The library's own handler ends the process; this one keeps the message and goes back to the
// reader or writer.
[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  std::longjmp(error->jump, 1);
}

void JpegNoMessage(j_common_ptr) {}

struct PakJpegSource {
  jpeg_source_mgr manager;
  const uint8_t* data;
  size_t size;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr info) {
  auto* source = reinterpret_cast<PakJpegSource*>(info->src);
  source->manager.next_input_byte = source->data;
  source->manager.bytes_in_buffer = source->size;
}

boolean FillInputBuffer(j_decompress_ptr info) {
  auto* source = reinterpret_cast<PakJpegSource*>(info->src);
  if (source->size == 0) ERREXIT(info, JERR_INPUT_EMPTY);
  WARNMS(info, JWRN_JPEG_EOF);
  source->manager.next_input_byte = kEndOfImage;
  source->manager.bytes_in_buffer = 2;
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    source->fill_input_buffer(info);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void SetPakJpegSource(j_decompress_ptr info, const uint8_t* data, size_t size) {
  auto* source = static_cast<PakJpegSource*>(
      (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(PakJpegSource)));
  source->manager.init_source = InitSource;
  source->manager.fill_input_buffer = FillInputBuffer;
  source->manager.skip_input_data = SkipInputData;
  source->manager.resync_to_restart = jpeg_resync_to_restart;
  source->manager.term_source = TermSource;
  source->manager.next_input_byte = nullptr;
  source->manager.bytes_in_buffer = 0;
  source->data = data;
  source->size = size;
  info->src = &source->manager;
}

// Huffman coding spends at least a bit on every 8 x 8 block of a scan (512 pixels a byte); a
// file that claims more than eight times that is not believed, be it a header cut short (which
// would decode as a flat fill) or a lie.
constexpr uint64_t kMaxPixelsPerByte = 4096;

// Kept apart from anything with a destructor: the library leaves it by longjmp.
Image* DecodeInto(jpeg_decompress_struct* info, JpegError* error, const uint8_t* data, size_t size) {
  Image* volatile image = nullptr;
  if (setjmp(error->jump)) {
    jpeg_destroy_decompress(info);
    delete image;
    return Fail(std::string("JPEG: ") + error->message);
  }
  jpeg_create_decompress(info);
  SetPakJpegSource(info, data, size);
  jpeg_read_header(info, TRUE);
  if (static_cast<uint64_t>(info->image_width) * info->image_height > static_cast<uint64_t>(kMaxPixels)) {
    jpeg_destroy_decompress(info);
    return Fail("JPEG: the picture's size " + std::to_string(info->image_width) + " x " +
                std::to_string(info->image_height) + " is too large");
  }
  if (static_cast<uint64_t>(info->image_width) * info->image_height > static_cast<uint64_t>(size) * kMaxPixelsPerByte) {
    jpeg_destroy_decompress(info);
    return Fail("JPEG: the picture is larger than its data");
  }
  if (info->num_components != 1 && info->num_components != 3) {
    const int components = info->num_components;
    jpeg_destroy_decompress(info);
    return Fail("JPEG with " + std::to_string(components) + " colour components (CMYK) is not supported");
  }
  // Grey and colour files alike come out as blue, green, red and an opaque alpha byte: the
  // pixel word itself, written straight into the rows.
  info->out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(info);
  image = NewImage(static_cast<int>(info->output_width), static_cast<int>(info->output_height), false);
  if (image == nullptr) {
    jpeg_destroy_decompress(info);
    return nullptr;
  }
  const size_t width = info->output_width;
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(image->pixels + static_cast<size_t>(info->output_scanline) * width);
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  jpeg_destroy_decompress(info);
  return image;
}

bool EncodeInto(jpeg_compress_struct* info, JpegError* error, unsigned char** buffer, unsigned long* size,
                uint8_t* row, const Image* image, int quality) {
  if (setjmp(error->jump)) {
    jpeg_destroy_compress(info);
    return false;
  }
  jpeg_create_compress(info);
  jpeg_mem_dest(info, buffer, size);
  info->image_width = static_cast<JDIMENSION>(image->width);
  info->image_height = static_cast<JDIMENSION>(image->height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    const uint32_t* source = image->pixels + static_cast<size_t>(info->next_scanline) * image->width;
    for (int x = 0; x < image->width; ++x) {
      row[x * 3] = static_cast<uint8_t>(source[x] >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(source[x] >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(source[x]);
    }
    JSAMPROW line = row;
    jpeg_write_scanlines(info, &line, 1);
  }
  jpeg_finish_compress(info);
  jpeg_destroy_compress(info);
  return true;
}

}  // namespace

Image* DecodeJpeg(const uint8_t* data, size_t size) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.output_message = JpegNoMessage;
  return DecodeInto(&info, &error, data, size);
}

bool WriteJpegFile(const std::string& path, const Image* image, int quality) {
  if (image == nullptr || image->pixels == nullptr || image->width <= 0 || image->height <= 0) return false;
  jpeg_compress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.output_message = JpegNoMessage;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(static_cast<size_t>(image->width) * 3);
  const bool encoded = EncodeInto(&info, &error, &buffer, &size, row.data(), image, quality);
  bool written = encoded && platform::write_file_atomically(path, std::string_view(reinterpret_cast<const char*>(buffer), size));
  std::free(buffer);
  return written;
}

}  // namespace ImageLib
