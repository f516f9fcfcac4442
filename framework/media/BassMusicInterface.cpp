/*
 * Plays songs by id: LoadMusic reads a whole file, wraps it in a decoder and hands that to the
 * mixer as a stream, and the other calls act on the channels of loaded songs. The mixer pulls
 * samples through read; the Ogg, MP3 and WAV decoders share one resampler that asks them for
 * blocks, while modules render at the mixer's rate themselves. Song volumes reach the channel
 * through ApplyVolume, and fades move only in Update. Without a mixer LoadMusic refuses every
 * file, so the song table stays empty and no later call reaches the null mixer.
 */
#include "framework/media/BassMusicInterface.h"

#include <mpg123.h>
#include <tremor/ivorbisfile.h>

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "framework/common/Common.h"
#include "framework/media/MemoryReader.h"
#include "framework/media/SoundFile.h"
#include "platform/Audio.h"
#include "src/varok/Log.h"

namespace Gleam {

namespace {

varok::LogCategory& MusicLog() {
  static varok::LogCategory category("Gleam.Music", varok::log_information_bit);
  return category;
}

platform::Mixer* DeviceMixer() {
  // The static is filled on the first call only, so a device that fails to open is not tried again
  // and the message appears once.
  static platform::Mixer* mixer = [] {
    if (platform::AudioDevice::open()) return &platform::AudioDevice::mixer();
    (MusicLog().begin_line() << "No audio device: music stays silent.").end();
    return static_cast<platform::Mixer*>(nullptr);
  }();
  return mixer;
}

// A song's decoder; the mixer pulls it. Positioning and looping are set under the mixer's lock.
class MusicSource : public platform::StreamSource {
 public:
  virtual void SetLooping(bool looping) = 0;
  // A module: the order; a stream: the byte offset in its decoded 16-bit samples.
  virtual void Position(int64_t where) = 0;
  // The module player's amplification level, 0 to 100; streams have none.
  virtual void SetAmplification(int /*level*/) {}
};

class ModuleSource : public MusicSource {
 public:
  explicit ModuleSource(std::unique_ptr<openmpt::module> module) : m_module(std::move(module)) {}
  size_t read(float* stereo, size_t frames) override {
    size_t done = 0;
    while (done < frames) {
      size_t got = m_module->read_interleaved_stereo(platform::kMixRate, frames - done, stereo + 2 * done);
      // libopenmpt returns 0 frames when the song is over; the short count then goes back to the
      // mixer. With endless repeat set, the song starts over inside the library instead.
      if (got == 0) break;
      done += got;
    }
    if (m_gain != 1.0f) std::for_each(stereo, stereo + 2 * done, [this](float& sample) { sample *= m_gain; });
    return done;
  }
  // libopenmpt counts the repeats after the first pass: -1 repeats for ever, 0 plays once.
  void SetLooping(bool looping) override { m_module->set_repeat_count(looping ? -1 : 0); }
  void Position(int64_t order) override { m_module->set_position_order_row(static_cast<int32_t>(order), 0); }
  // The level scales the samples in proportion; 50, where every module starts, plays them as made.
  void SetAmplification(int level) override { m_gain = static_cast<float>(level) / 50.0f; }

 private:
  std::unique_ptr<openmpt::module> m_module;
  float m_gain = 1.0f;
};

// Decoded PCM at its own rate brought to the mixer's rate on a straight line between frames.
class PcmSource : public MusicSource {
 public:
  size_t read(float* stereo, size_t frames) override {
    // The distance in decoded frames between two output frames. A file at half the mixer's rate
    // gives 0.5, so every second output frame lies halfway between two decoded ones.
    const double step = static_cast<double>(m_rate) / platform::kMixRate;
    size_t done = 0;
    while (done < frames) {
      // The line needs the frame at m_frac and the one after it. With 3 frames in the window, 1.5
      // can use frames 1 and 2, but 2.0 would need frame 3 and so asks for more; an empty window
      // always does.
      while (m_frac + 1.0 >= static_cast<double>(m_window.size() / 2)) {
        if (!Refill()) return done;
      }
      size_t i = static_cast<size_t>(m_frac);
      float t = static_cast<float>(m_frac - static_cast<double>(i));
      for (int c = 0; c < 2; ++c) {
        float a = m_window[2 * i + static_cast<size_t>(c)];
        float b = m_window[2 * (i + 1) + static_cast<size_t>(c)];
        stereo[2 * done + static_cast<size_t>(c)] = a + (b - a) * t;
      }
      ++done;
      m_frac += step;
    }
    return done;
  }
  void SetLooping(bool looping) override { m_looping = looping; }
  void Position(int64_t byteOffset) override {
    // Two bytes per sample and channel: byte 400 is frame 100 in stereo and frame 200 in mono.
    Seek(m_channels > 0 ? byteOffset / (2 * m_channels) : 0);
    // The window still holds samples from the old place; they would be heard before the new ones
    // if they stayed.
    m_window.clear();
    m_frac = 0.0;
  }

 protected:
  // Appends decoded frames (stereo floats) to `out`; false at the end.
  virtual bool Decode(std::vector<float>& out) = 0;
  virtual void Seek(int64_t frame) = 0;
  int m_rate = platform::kMixRate;
  int m_channels = 2;

 private:
  bool Refill() {
    // Keep the frame the position stands on: the line to the next one starts there.
    size_t consumed = static_cast<size_t>(m_frac);
    if (!m_window.empty() && consumed > 0) {
      // With a step above 1 the position can lie beyond the window, so at most all frames but the
      // last are dropped and m_frac keeps the rest of the way. With 3 frames and m_frac at 4.25,
      // two frames go and m_frac becomes 2.25.
      size_t from = std::min(consumed, m_window.size() / 2 - 1) * 2;
      m_window.erase(m_window.begin(), m_window.begin() + static_cast<std::ptrdiff_t>(from));
      m_frac -= static_cast<double>(from / 2);
    }
    std::vector<float> more;
    if (!Decode(more)) {
      if (!m_looping || m_restarts++ > 1) return false;
      // The last frame is still in the window here, so the line runs from the song's end straight
      // into its first frame.
      Seek(0);
      // A song that yields nothing even from its start ends here; otherwise read would keep asking
      // for frames that never come.
      if (!Decode(more)) return false;
    } else {
      m_restarts = 0;
    }
    m_window.insert(m_window.end(), more.begin(), more.end());
    return true;
  }

  std::vector<float> m_window;
  double m_frac = 0.0;
  bool m_looping = true;
  int m_restarts = 0;
};

class OggSource : public PcmSource {
 public:
  static std::unique_ptr<OggSource> Open(std::vector<uint8_t> data, std::string& error) {
    // The object is on the heap before the stream is opened because the library keeps its address
    // and passes it to each callback.
    std::unique_ptr<OggSource> source(new OggSource(std::move(data)));
    ov_callbacks callbacks{Read, SeekCb, Close, Tell};
    if (ov_open_callbacks(source.get(), &source->m_vf, nullptr, 0, callbacks) != 0) {
      error = "not an Ogg Vorbis file";
      return nullptr;
    }
    // From here on the destructor has to clear the stream, also on the error return below. After a
    // failed open there is nothing to clear.
    source->m_open = true;
    vorbis_info* info = ov_info(&source->m_vf, -1);
    // Decode writes stereo pairs from one or two channels, so a file with more is refused rather
    // than mixed down.
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1) {
      error = "unsupported Ogg Vorbis layout";
      return nullptr;
    }
    source->m_channels = info->channels;
    source->m_rate = static_cast<int>(info->rate);
    return source;
  }
  ~OggSource() override {
    if (m_open) ov_clear(&m_vf);
  }

 protected:
  bool Decode(std::vector<float>& out) override {
    int16_t pcm[4096];
    int section = 0;
    long got = ov_read(&m_vf, reinterpret_cast<char*>(pcm), sizeof pcm, &section);
    // ov_read gives the number of bytes, 0 at the end and a negative number on an error; the last
    // two both count as the end of the song.
    if (got <= 0) return false;
    size_t samples = static_cast<size_t>(got) / 2;
    for (size_t i = 0; i + static_cast<size_t>(m_channels) <= samples; i += static_cast<size_t>(m_channels)) {
      // Brings 16-bit samples to the range from -1 up to just below 1: 16384 becomes 0.5. A mono
      // sample goes to both sides.
      float l = pcm[i] / 32768.0f;
      float r = m_channels == 2 ? pcm[i + 1] / 32768.0f : l;
      out.push_back(l);
      out.push_back(r);
    }
    return true;
  }
  void Seek(int64_t frame) override { ov_pcm_seek(&m_vf, frame); }

 private:
  // m_file takes the address only after the move, when m_data holds the bytes in their final
  // place.
  explicit OggSource(std::vector<uint8_t> data) : m_data(std::move(data)) { m_file = {m_data.data(), m_data.size(), 0}; }
  static size_t Read(void* ptr, size_t size, size_t count, void* self) {
    return static_cast<OggSource*>(self)->m_file.Read(ptr, size, count);
  }
  static int SeekCb(void* self, ogg_int64_t offset, int whence) {
    return static_cast<OggSource*>(self)->m_file.Seek(offset, whence) < 0 ? -1 : 0;
  }
  // There is no file to close: the bytes belong to the source and go with it.
  static int Close(void*) { return 0; }
  static long Tell(void* self) { return static_cast<long>(static_cast<OggSource*>(self)->m_file.at); }

  std::vector<uint8_t> m_data;  // the song's file, kept while it plays
  MemoryReader m_file;
  OggVorbis_File m_vf{};
  bool m_open = false;
};

// MP3 through libmpg123, which drops the encoder's delay and padding where the file names them, so
// a looping song joins without a gap.
class Mp3Source : public PcmSource {
 public:
  static std::unique_ptr<Mp3Source> Open(std::vector<uint8_t> data, std::string& error) {
#if MPG123_API_VERSION < 46
    // Older libraries want their tables built once; newer ones build them themselves.
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised) {
      error = "the MP3 decoder cannot start";
      return nullptr;
    }
#endif
    std::unique_ptr<Mp3Source> source(new Mp3Source(std::move(data)));
    int status = MPG123_OK;
    source->m_handle = mpg123_new(nullptr, &status);
    if (source->m_handle == nullptr) {
      error = "the MP3 decoder cannot start";
      return nullptr;
    }
    mpg123_handle* mh = source->m_handle;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // 16-bit samples at whatever rate and channel count the file has.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    // Signed 16-bit is the only encoding offered, because Decode reads into an int16_t array; each
    // rate is allowed in mono and stereo, so the library need not convert either.
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // The callbacks must be in place before the handle is opened, since opening makes source.get()
    // the handle that they receive. Asking for the format makes the library look for a first
    // frame, which is how other data is found out.
    if (mpg123_replace_reader_handle(mh, ReadCb, SeekCb, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, source.get()) != MPG123_OK ||
        mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) {
      error = "not an MP3 file";
      return nullptr;
    }
    if (channels < 1 || channels > 2 || rate < 1 || encoding != MPG123_ENC_SIGNED_16) {
      error = "unsupported MP3 layout";
      return nullptr;
    }
    source->m_channels = channels;
    source->m_rate = static_cast<int>(rate);
    return source;
  }
  ~Mp3Source() override {
    if (m_handle != nullptr) mpg123_delete(m_handle);
  }

 protected:
  bool Decode(std::vector<float>& out) override {
    int16_t pcm[4096];
    size_t got = 0;
    // The library can announce a format with MPG123_NEW_FORMAT and no samples. That is not the
    // end, so the loop below reads again.
    int status = mpg123_read(m_handle, pcm, sizeof pcm, &got);
    while (status == MPG123_NEW_FORMAT && got == 0) status = mpg123_read(m_handle, pcm, sizeof pcm, &got);
    // The samples decide, not the status: a last block that arrives together with the end mark or
    // an error is still played.
    if (got == 0) return false;
    const size_t samples = got / 2;
    const auto step = static_cast<size_t>(m_channels);
    for (size_t i = 0; i + step <= samples; i += step) {
      float l = pcm[i] / 32768.0f;
      out.push_back(l);
      out.push_back(m_channels == 2 ? pcm[i + 1] / 32768.0f : l);
    }
    return true;
  }
  void Seek(int64_t frame) override { mpg123_seek(m_handle, static_cast<off_t>(frame), SEEK_SET); }

 private:
  explicit Mp3Source(std::vector<uint8_t> data) : m_data(std::move(data)) { m_file = {m_data.data(), m_data.size(), 0}; }
  static mpg123_ssize_t ReadCb(void* self, void* out, size_t count) {
    return static_cast<mpg123_ssize_t>(static_cast<Mp3Source*>(self)->m_file.Read(out, 1, count));
  }
  static off_t SeekCb(void* self, off_t offset, int whence) {
    return static_cast<off_t>(static_cast<Mp3Source*>(self)->m_file.Seek(offset, whence));
  }

  std::vector<uint8_t> m_data;  // the song's file, kept while it plays
  MemoryReader m_file;
  mpg123_handle* m_handle = nullptr;
};

class WavSource : public PcmSource {
 public:
  explicit WavSource(SoundDataPtr sound) : m_sound(std::move(sound)) {
    m_channels = m_sound->format.channels;
    m_rate = m_sound->format.rate;
  }

 protected:
  bool Decode(std::vector<float>& out) override {
    const platform::PcmFormat& f = m_sound->format;
    // Whole frames only: with blocks of 4 bytes, 10 bytes make 2 frames and the odd 2 bytes are
    // left out.
    size_t frames = m_sound->bytes.size() / static_cast<size_t>(f.block_align());
    if (m_frame >= frames) return false;
    // Converts at most 4096 frames a call, so the window in PcmSource stays small even for a long
    // file.
    size_t end = std::min(frames, m_frame + 4096);
    for (; m_frame < end; ++m_frame) {
      float v[2];
      for (int c = 0; c < f.channels; ++c) {
        size_t at = m_frame * static_cast<size_t>(f.block_align()) + static_cast<size_t>(c * f.bits / 8);
        if (f.bits == 8) {
          // 8-bit WAV samples are unsigned with silence at 128: 128 becomes 0, and 0 becomes -1.
          v[c] = (m_sound->bytes[at] - 128) / 128.0f;
        } else {
          int16_t s;
          // Copied byte by byte because the sample's address in the byte array need not be aligned
          // for an int16_t.
          std::memcpy(&s, &m_sound->bytes[at], 2);
          v[c] = s / 32768.0f;
        }
      }
      out.push_back(v[0]);
      out.push_back(f.channels == 2 ? v[1] : v[0]);
    }
    return true;
  }
  // A place before the start becomes frame 0; one beyond the end makes the next Decode report the
  // end.
  void Seek(int64_t frame) override { m_frame = static_cast<size_t>(std::max<int64_t>(frame, 0)); }

 private:
  SoundDataPtr m_sound;
  size_t m_frame = 0;
};

// The cast holds because LoadMusic is the only place that makes a song's channel, and it always
// passes in a MusicSource.
MusicSource& SourceOf(BassMusicInfo& song) { return static_cast<MusicSource&>(song.channel->source()); }

}  // namespace

BassMusicInterface::BassMusicInterface(WindowHandle boundWindow, platform::Mixer* replacement) : window(boundWindow) {
  if (replacement != nullptr)
    mixer = replacement;
  else if (boundWindow != kNoWindow)
    mixer = DeviceMixer();
}

BassMusicInterface::~BassMusicInterface() { UnloadAllMusic(); }

// The pointer stays good while other songs come and go, since a std::map does not move its
// entries; it ends when this id is freed.
BassMusicInfo* BassMusicInterface::Find(int id) {
  auto it = songs.find(id);
  return it == songs.end() ? nullptr : &it->second;
}

double BassMusicInterface::GetSongVolume(int id) const {
  auto it = songs.find(id);
  return it == songs.end() ? 0.0 : it->second.volume;
}

bool BassMusicInterface::LoadMusic(int id, const std::string& fileName) {
  if (!mixer) return false;
  size_t dot = fileName.rfind('.');
  std::string extension = dot == std::string::npos ? "" : ToLower(fileName.substr(dot + 1));
  // Any other extension, or none, is tried as a tracker module.
  bool stream = extension == "wav" || extension == "ogg" || extension == "mp3";
  std::vector<uint8_t> data;
  if (!ReadPakFile(fileName, data)) {
    (MusicLog().begin_line() << "\"" << fileName << "\" cannot be opened.").end();
    return false;
  }
  std::unique_ptr<MusicSource> source;
  std::string error;
  if (!stream) {
    // libopenmpt throws on data it cannot read; caught here, the failure takes the same way out as
    // the other decoders' error text.
    try {
      std::ostringstream quiet;
      source = std::make_unique<ModuleSource>(std::make_unique<openmpt::module>(data, quiet));
    } catch (const std::exception& e) {
      error = e.what();
    }
  } else if (extension == "ogg") {
    source = OggSource::Open(std::move(data), error);
  } else if (extension == "wav") {
    if (SoundDataPtr sound = ParseWav(data.data(), data.size(), error)) source = std::make_unique<WavSource>(sound);
  } else {
    source = Mp3Source::Open(std::move(data), error);
  }
  if (!source) {
    (MusicLog().begin_line() << "\"" << fileName << "\": " << error).end();
    return false;
  }
  // Checked only now, so a file that cannot be read or decoded gives false even for an id in use.
  // When the id is taken, the new decoder is simply dropped.
  if (songs.count(id) != 0) return true;  // the id keeps its old song
  BassMusicInfo song;
  song.module = !stream;
  song.channel = mixer->create_stream(std::move(source));
  if (!song.channel) return false;
  songs.emplace(id, std::move(song));
  // A new song has volume 0 and stays silent until PlayMusic, FadeIn with later updates, or
  // SetSongVolume raises it.
  ApplyVolume(songs[id]);
  return true;
}

// The channel's level in whole percent, as the music library took it, times the global volume.
void BassMusicInterface::ApplyVolume(BassMusicInfo& song) {
  // The cast cuts off rather than rounds, so 0.499 plays at 49 percent. In a fade with a step of
  // 0.002 the level heard therefore changes only about every fifth update. The global volume is
  // applied after the clamp and is not limited itself.
  int percent = static_cast<int>(song.volume * 100.0);
  song.channel->set_gain(static_cast<float>(std::clamp(percent, 0, 100) / 100.0 * volume));
}

void BassMusicInterface::Start(BassMusicInfo& song, int offset, bool noLoop, bool fromFade) {
  // Held until the end, so that the mixer cannot pull samples between the new loop setting and the
  // new position.
  auto guard = mixer->lock();
  MusicSource& source = SourceOf(song);
  source.SetLooping(!noLoop);
  // Offset -1 asks to go on from where the song stands. A stream is then not repositioned; for a
  // module the mask turns -1 into order 65535, which lies past the order list, and libopenmpt
  // leaves the position as it is.
  if (song.module) {
    // A fade-in at -1 starts the module from its beginning.
    source.Position(fromFade && offset == -1 ? 0 : (offset & 0xFFFF));
  } else if (offset != -1) {
    // Zero and anything below -1 start the stream from its beginning.
    source.Position(offset >= 1 ? offset : 0);
  }
  song.channel->play();
}

void BassMusicInterface::PlayMusic(int id, int offset, bool noLoop) {
  BassMusicInfo* song = Find(id);
  if (!song) return;
  // Goes straight to the ceiling and ends a running fade, whose step would otherwise move the
  // volume again at the next Update.
  song->volume = song->volumeCeiling;
  song->volumeStep = 0.0;
  song->stopWhenFaded = noLoop;
  ApplyVolume(*song);
  song->channel->stop();
  Start(*song, offset, noLoop, false);
}

void BassMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop) {
  BassMusicInfo* song = Find(id);
  if (!song) return;
  // The volume is left as it is, so a song caught in the middle of a fade-out rises from its
  // present level and not from silence.
  song->volumeStep = speed;
  song->stopWhenFaded = noLoop;
  song->channel->stop();
  ApplyVolume(*song);
  Start(*song, offset, noLoop, true);
}

void BassMusicInterface::FadeOut(int id, bool stopWhenFaded, double speed) {
  BassMusicInfo* song = Find(id);
  if (!song) return;
  if (song->volume != 0.0) song->volumeStep = -speed;
  song->stopWhenFaded = stopWhenFaded;
}

void BassMusicInterface::FadeOutAll(bool stopWhenFaded, double speed) {
  for (auto& [id, song] : songs) {
    // Songs at volume 0 get the step as well, unlike in FadeOut: the next Update takes them below
    // 0 and, with stopWhenFaded, stops them.
    song.volumeStep = -speed;
    song.stopWhenFaded = stopWhenFaded;
  }
}

void BassMusicInterface::Update() {
  for (auto& [id, song] : songs) {
    if (song.volumeStep == 0.0) continue;
    song.volume += song.volumeStep;
    // The fade ends when the volume passes the ceiling, not when it meets it. From 0 with a step
    // of 0.25 the fourth update reaches 1.0, and the fifth goes to 1.25, is set back to 1.0 and
    // clears the step.
    if (song.volume > song.volumeCeiling) {
      song.volume = song.volumeCeiling;
      song.volumeStep = 0.0;
    } else if (song.volume < 0.0) {
      song.volume = 0.0;
      song.volumeStep = 0.0;
      if (song.stopWhenFaded) song.channel->stop();
    }
    ApplyVolume(song);
  }
}

void BassMusicInterface::StopMusic(int id) {
  BassMusicInfo* song = Find(id);
  if (!song) return;
  // Leaves the song at silence, so a later FadeIn climbs from 0, while ResumeMusic alone would
  // play it unheard.
  song->volume = 0.0;
  ApplyVolume(*song);
  song->channel->stop();
}

void BassMusicInterface::StopAllMusic() {
  for (auto& [id, song] : songs) StopMusic(id);
}

void BassMusicInterface::PauseMusic(int id) {
  if (BassMusicInfo* song = Find(id)) song->channel->pause();
}

void BassMusicInterface::ResumeMusic(int id) {
  if (BassMusicInfo* song = Find(id)) song->channel->play();
}

void BassMusicInterface::PauseAllMusic() {
  // Stopped songs are passed over, so this does not turn them into paused ones that ResumeAllMusic
  // would start.
  for (auto& [id, song] : songs)
    if (song.channel->state() == 1) song.channel->pause();
}

void BassMusicInterface::ResumeAllMusic() {
  // Nothing records which call paused a song, so one paused singly through PauseMusic goes on here
  // too.
  for (auto& [id, song] : songs)
    if (song.channel->state() == 3) song.channel->play();
}

void BassMusicInterface::Free(int id) {
  auto it = songs.find(id);
  if (it == songs.end()) return;
  // The mixer has to let go of the channel before the entry with its pointer is erased; afterwards
  // there is no way to name the channel.
  mixer->remove(it->second.channel);
  songs.erase(it);
}

void BassMusicInterface::UnloadMusic(int id) {
  StopMusic(id);
  Free(id);
}

void BassMusicInterface::UnloadAllMusic() {
  StopAllMusic();
  for (auto& [id, song] : songs) mixer->remove(song.channel);
  songs.clear();
}

void BassMusicInterface::SetSongVolume(int id, double newVolume) {
  BassMusicInfo* song = Find(id);
  if (!song) return;
  // The ceiling is not checked here; it takes hold at the next step of a fade or in
  // SetSongVolumeCeiling.
  song->volume = newVolume;
  ApplyVolume(*song);
}

void BassMusicInterface::SetSongVolumeCeiling(int id, double ceiling) {
  BassMusicInfo* song = Find(id);
  if (!song) return;
  song->volumeCeiling = ceiling;
  // A lower ceiling pulls the volume down at once, but a higher one does not raise it: that is
  // left to PlayMusic or a fade.
  if (song->volume > ceiling) song->volume = ceiling;
  ApplyVolume(*song);
}

bool BassMusicInterface::IsPlaying(int id) {
  BassMusicInfo* song = Find(id);
  return song && song->channel->state() == 1;
}

void BassMusicInterface::SetVolume(double newVolume) {
  volume = newVolume;
  for (auto& [id, song] : songs) ApplyVolume(song);
}

// The amplification is the module player's own level, in whole percent; a stream has none, and a
// level beyond 0..100 is refused, as the music library refused it.
void BassMusicInterface::SetAmplification(int id, double amplification) {
  BassMusicInfo* song = Find(id);
  const double level = std::trunc(amplification * 100.0);
  // Written as a negated range so that NaN, which fails every comparison, is refused too. The
  // level is cut off first, so 1.005 still passes as 100 while 1.01 is refused.
  if (!song || !(level >= 0.0 && level <= 100.0)) return;
  auto guard = mixer->lock();
  SourceOf(*song).SetAmplification(static_cast<int>(level));
}

}  // namespace Gleam
