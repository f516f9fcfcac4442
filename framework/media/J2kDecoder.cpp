// JPEG-2000 through OpenJPEG, for ".j2k" code streams and ".jp2" files alike (the kind is told
// by the first bytes, not the name). One component gives grey, three or more give red, green
// and blue; the alpha of every pixel is opaque.
#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/media/ImageLib.h"
#include "framework/media/J2kHeaders.h"

namespace ImageLib {

namespace {

// The file's bytes as OpenJPEG's callbacks see them. The bytes are borrowed and must outlive the
// decode. The position never passes `size`, which the subtractions in the read and skip callbacks
// depend on.
struct J2kStream {
  const uint8_t* data;
  size_t size;
  size_t position;
};

OPJ_SIZE_T J2kStreamRead(void* buffer, OPJ_SIZE_T size, void* user) {
  auto* stream = static_cast<J2kStream*>(user);
  const size_t count = std::min<size_t>(size, stream->size - stream->position);
  // OpenJPEG takes -1, not 0, as the end of the data.
  if (count == 0) return static_cast<OPJ_SIZE_T>(-1);
  std::memcpy(buffer, stream->data + stream->position, count);
  stream->position += count;
  return count;
}

// Stops at either end of the data and returns the distance really moved: at position 90 of 100, a
// skip of 30 moves 10 and returns 10.
OPJ_OFF_T J2kStreamSkip(OPJ_OFF_T count, void* user) {
  auto* stream = static_cast<J2kStream*>(user);
  if (count < 0) {
    const size_t back = std::min<size_t>(static_cast<size_t>(-count), stream->position);
    stream->position -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  const size_t ahead = std::min<size_t>(static_cast<size_t>(count), stream->size - stream->position);
  stream->position += ahead;
  return static_cast<OPJ_OFF_T>(ahead);
}

OPJ_BOOL J2kStreamSeek(OPJ_OFF_T offset, void* user) {
  auto* stream = static_cast<J2kStream*>(user);
  // Unlike a skip, a target out of range is refused and the position stays. The end itself is a
  // valid target.
  if (offset < 0 || static_cast<uint64_t>(offset) > stream->size) return OPJ_FALSE;
  stream->position = static_cast<size_t>(offset);
  return OPJ_TRUE;
}

// Nothing to free: the stream's user data is a local variable of DecodeJ2k.
void J2kStreamNoop(void*) {}

void KeepMessage(const char* message, void* user) {
  auto* text = static_cast<std::string*>(user);
  // Only the first error is kept; DecodeJ2k adds it to its own reason.
  if (text->empty()) {
    *text = message;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
  }
}

void NoMessage(const char*, void*) {}

// One component value as 8 bits: signed values moved up by half their range, other precisions
// scaled to 0..255.
inline uint32_t Channel(int value, const opj_image_comp_t& component) {
  const unsigned precision = component.prec;
  int64_t v = value;
  // Signed 8-bit values -128 to 127 become 0 to 255. The shift needs a precision of at least 1,
  // which Convert has checked.
  if (component.sgnd != 0) v += int64_t{1} << (precision - 1);
  const int64_t maximum = (int64_t{1} << precision) - 1;
  v = std::clamp<int64_t>(v, 0, maximum);
  if (precision == 8) return static_cast<uint32_t>(v);
  if (precision > 8) return static_cast<uint32_t>(v >> (precision - 8));
  // Adding half the maximum rounds to the nearest value: 8 of 15 in four bits gives (2040 + 7) /
  // 15 = 136.
  return static_cast<uint32_t>((v * 255 + maximum / 2) / maximum);
}

Image* Convert(const opj_image_t* decoded) {
  if (decoded->numcomps == 0) return Fail("JPEG-2000 without components");
  const opj_image_comp_t& first = decoded->comps[0];
  // Two components count as grey with the second ignored; with more than three, those after the
  // third are ignored.
  const unsigned used = decoded->numcomps >= 3 ? 3 : 1;
  for (unsigned c = 0; c < used; ++c) {
    const opj_image_comp_t& component = decoded->comps[c];
    if (component.data == nullptr) return Fail("JPEG-2000 component without data");
    // The loops below use one index and one count for all the components, so their sizes must
    // agree.
    if (component.w != first.w || component.h != first.h) return Fail("JPEG-2000 with subsampled components");
    if (component.prec < 1 || component.prec > 31) return Fail("JPEG-2000 component precision out of range");
  }
  // Both loops below write every pixel, so the buffer need not be cleared.
  Image* image = NewImage(static_cast<int>(first.w), static_cast<int>(first.h), false);
  if (image == nullptr) return nullptr;
  const size_t count = static_cast<size_t>(first.w) * first.h;
  if (used == 1) {
    // The multiplication copies the grey value into all three colour bytes: 0x80 becomes 0x808080.
    for (size_t i = 0; i < count; ++i) image->pixels[i] = 0xFF000000u | 0x010101u * Channel(first.data[i], first);
  } else {
    const opj_image_comp_t& r = decoded->comps[0];
    const opj_image_comp_t& g = decoded->comps[1];
    const opj_image_comp_t& b = decoded->comps[2];
    for (size_t i = 0; i < count; ++i) {
      image->pixels[i] = 0xFF000000u | Channel(r.data[i], r) << 16 | Channel(g.data[i], g) << 8 | Channel(b.data[i], b);
    }
  }
  return image;
}

}  // namespace

Image* DecodeJ2k(const uint8_t* data, size_t size) {
  static const uint8_t kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  static const uint8_t kCodeStreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};
  OPJ_CODEC_FORMAT format;
  // The size is tested first, so that memcmp cannot read past the end of a short or empty file.
  if (size >= sizeof kJp2Signature && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0) {
    format = OPJ_CODEC_JP2;
  } else if (size >= sizeof kCodeStreamStart && std::memcmp(data, kCodeStreamStart, sizeof kCodeStreamStart) == 0) {
    format = OPJ_CODEC_J2K;
  } else {
    return Fail("not a JPEG-2000 file");
  }
  // OpenJPEG allocates for the sizes its headers claim before it could tell that the file holds
  // nothing like them: the headers are read here first.
  if (std::string refusal = J2kRefusal(data, size, format == OPJ_CODEC_JP2); !refusal.empty())
    return Fail("JPEG-2000: " + refusal);

  // Has to outlive the stream, which keeps a pointer to it.
  J2kStream source{data, size, 0};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (stream == nullptr) return Fail("JPEG-2000: cannot start the decoder");
  opj_stream_set_user_data(stream, &source, J2kStreamNoop);
  // OpenJPEG works out how many bytes are left from this length; the callbacks do not tell it.
  opj_stream_set_user_data_length(stream, size);
  opj_stream_set_read_function(stream, J2kStreamRead);
  opj_stream_set_skip_function(stream, J2kStreamSkip);
  opj_stream_set_seek_function(stream, J2kStreamSeek);

  opj_codec_t* codec = opj_create_decompress(format);
  std::string message;
  opj_set_error_handler(codec, KeepMessage, &message);
  opj_set_warning_handler(codec, NoMessage, nullptr);
  opj_set_info_handler(codec, NoMessage, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  opj_image_t* decoded = nullptr;
  Image* image = nullptr;
  std::string failure;
  // The order is the one OpenJPEG needs, and the first step to fail skips the rest. Reading the
  // header is what creates `decoded`.
  if (!opj_setup_decoder(codec, &parameters) || !opj_read_header(stream, codec, &decoded) || decoded == nullptr) {
    failure = "cannot read the header";
  } else if (!opj_decode(codec, stream, decoded) || !opj_end_decompress(codec, stream)) {
    failure = "cannot decode";
  } else {
    // Convert records its own reason when it gives null; `failure` stays empty, so that reason is
    // not overwritten below.
    image = Convert(decoded);
  }
  // Success and failure both pass here. `decoded` may still be null, which opj_image_destroy
  // accepts. The pixels have been copied by now, so nothing in the result points into it.
  opj_image_destroy(decoded);
  opj_destroy_codec(codec);
  opj_stream_destroy(stream);
  if (!failure.empty()) return Fail("JPEG-2000: " + (message.empty() ? failure : failure + " (" + message + ")"));
  return image;
}

}  // namespace ImageLib
