// Decoding a 1024 x 768 picture as PNG, JPEG and GIF: our readers beside the libraries used
// directly (libpng's simplified reader, libjpeg's scanline loop, giflib's whole-file read), each
// to 32-bit pixels. The pictures are made once per run by Pillow (smooth gradients with noise,
// the GIF reduced to 256 colours), so no large file lives in the tree.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/media/ImageLib.h"
#include "tests/support/RunProgram.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace {

// Each benchmark decodes the same in-memory file over and over and adds a Mpixel/s counter to the
// time per decode. The first call to TheFiles has Python write the three pictures to a scratch
// folder, reads them into strings and deletes the folder, all before the timed loop starts. Ours
// drives our three decoders through one template, while the library benchmarks spell out each
// library's own call sequence. The width and height must agree with the size in the Python script,
// because the library buffers and the rate are computed from them.
constexpr int kDecodeWidth = 1024;
constexpr int kDecodeHeight = 768;

struct Files {
  std::string png, jpeg, gif;
};

// The static is filled on the first call and shared by all six benchmarks. If making the pictures
// throws, the static stays uninitialised and the next call tries again.
const Files& TheFiles() {
  static const Files files = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "varok-bench-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and folder holds the
    // real name afterwards.
    if (::mkdtemp(folder.data()) == nullptr) throw std::runtime_error("no scratch folder");
    static const char* const kScript =
        "import sys\n"
        "from PIL import Image\n"
        "size = (1024, 768)\n"
        "r = Image.linear_gradient('L').resize(size)\n"
        "g = Image.radial_gradient('L').resize(size)\n"
        "b = Image.effect_noise(size, 48)\n"
        "img = Image.merge('RGB', (r, g, b))\n"
        "img.save(sys.argv[1] + '/p.png')\n"
        "img.save(sys.argv[1] + '/p.jpg', quality=85)\n"
        "img.quantize(256).save(sys.argv[1] + '/p.gif')\n";
    // With -c, Python puts the next argument in sys.argv[1], so the script sees the scratch folder
    // there.
    if (testing_support::RunProgram({"/usr/bin/python3", "-c", kScript, folder}).exitCode != 0)
      throw std::runtime_error("Pillow (python3-pil) could not make the pictures");
    auto read = [&](const char* name) {
      std::ifstream in(folder + "/" + name, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Files made{read("p.png"), read("p.jpg"), read("p.gif")};
    // The strings already hold all the bytes, so the folder can go before the first measurement.
    std::filesystem::remove_all(folder);
    return made;
  }();
  return files;
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Call it after the loop, when the iteration count is final. kIsRate divides by the elapsed time:
// 100 decodes are 78.6 million pixels, which over half a second give about 157 Mpixel/s.
void Rate(benchmark::State& state) {
  state.counters["Mpixel/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kDecodeWidth * kDecodeHeight / 1e6, benchmark::Counter::kIsRate);
}

// The decoder is a template argument, so each instance calls a fixed function. The returned image
// is owned here and freed at the end of each pass, which puts its allocation and release inside
// the measured time.
template <ImageLib::Image* (*Decode)(const uint8_t*, size_t)>
void Ours(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    std::unique_ptr<ImageLib::Image> image(Decode(Bytes(file), file.size()));
    if (!image || image->GetWidth() != kDecodeWidth) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image->GetBits());
  }
  Rate(state);
}

void BM_Png_Ours(benchmark::State& state) { Ours<ImageLib::DecodePng>(state, TheFiles().png); }
void BM_Jpeg_Ours(benchmark::State& state) { Ours<ImageLib::DecodeJpeg>(state, TheFiles().jpeg); }
void BM_Gif_Ours(benchmark::State& state) { Ours<ImageLib::DecodeGif>(state, TheFiles().gif); }

void BM_Png_Libpng(benchmark::State& state) {
  const std::string& file = TheFiles().png;
  std::vector<uint8_t> pixels(static_cast<size_t>(kDecodeWidth) * kDecodeHeight * 4);
  for (auto _ : state) {
    png_image image{};
    // The simplified reader checks the version before anything else, and the other fields must
    // start out zero.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) state.SkipWithError("libpng");
    // The format must be set between the two calls: the first stores the file's own format here,
    // the second converts to whatever it finds.
    image.format = PNG_FORMAT_BGRA;
    // A row stride of 0 means tightly packed rows. This call also frees what the first one
    // allocated, so no separate cleanup follows.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) state.SkipWithError("libpng");
    benchmark::DoNotOptimize(pixels.data());
  }
  Rate(state);
}

void BM_Jpeg_Libjpeg(benchmark::State& state) {
  const std::string& file = TheFiles().jpeg;
  std::vector<uint8_t> rgb(static_cast<size_t>(kDecodeWidth) * kDecodeHeight * 3);
  for (auto _ : state) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    // The error manager has to be in place before jpeg_create_decompress, which already reports
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, Bytes(file), file.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // Each jpeg_read_scanlines call advances output_scanline, which both ends the loop and places
    // the next row: row 2 starts at byte 2 * 1024 * 3 = 6144.
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * kDecodeWidth * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(rgb.data());
  }
  Rate(state);
}

// A read cursor over a string it does not own. Reads are clamped to the bytes left, so position
// never passes the end and the subtraction in ReadGifBytes cannot wrap.
struct MemoryInput {
  const std::string* file;
  size_t position;
};

// giflib calls this for its input; UserData is the pointer given to DGifOpen. At the end it
// returns a short count: with 10 bytes left and 256 asked for it copies 10, and the next call
// returns 0.
int ReadGifBytes(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const size_t count = std::min(static_cast<size_t>(length), input->file->size() - input->position);
  std::memcpy(out, input->file->data() + input->position, count);
  input->position += count;
  return static_cast<int>(count);
}

// giflib reads the whole file into colour indices; the pixels are then made through the colour
// table, as ours are, so both end with the same 32-bit picture.
void BM_Gif_Giflib(benchmark::State& state) {
  const std::string& file = TheFiles().gif;
  std::vector<uint32_t> pixels(static_cast<size_t>(kDecodeWidth) * kDecodeHeight);
  for (auto _ : state) {
    // A new cursor for each pass, so every decode starts at byte 0.
    MemoryInput input{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadGifBytes, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
      state.SkipWithError("giflib");
      break;
    }
    const SavedImage& frame = gif->SavedImages[0];
    // A frame's own colour table takes precedence over the file's global one.
    const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    // All 256 entries exist and start at zero, so any index byte stays inside the array even when
    // the table has fewer colours.
    uint32_t colours[256] = {};
    for (int i = 0; i < map->ColorCount; ++i)
      colours[i] = 0xFF000000u | static_cast<uint32_t>(map->Colors[i].Red) << 16 |
                   static_cast<uint32_t>(map->Colors[i].Green) << 8 | map->Colors[i].Blue;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = colours[frame.RasterBits[i]];
    // Closing frees the frame and its colour table, so the pixels must be finished by now.
    DGifCloseFile(gif, &error);
    benchmark::DoNotOptimize(pixels.data());
  }
  Rate(state);
}

}  // namespace

BENCHMARK(BM_Png_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg_Libjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gif_Giflib)->Unit(benchmark::kMillisecond);
