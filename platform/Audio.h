#pragma once
// Audio: our stand-in for the sound card's mixing. Sound buffers hold PCM as loaded; voices play
// a buffer with their own position, loop, volume, pan and rate; streams pull decoded music. The
// mixer is plain code (tests and benchmarks drive it directly); the device feeds it to SDL.
//
// Levels keep the sound card's units: volume is attenuation in hundredths of a decibel (0 full,
// -10000 silent), pan is the attenuation of the far side (-10000 left only .. 10000 right only).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

struct PcmFormat {
  int channels = 1;   // 1 or 2
  int rate = 22050;   // samples per second
  int bits = 16;      // 8 (unsigned) or 16 (signed)
  int block_align() const { return channels * bits / 8; }
};

inline constexpr int kMixRate = 44100;
inline constexpr int kMinFrequency = 100;
inline constexpr int kMaxFrequency = 100000;

// The sample bytes of one loaded sound; voices share it.
struct SoundData {
  PcmFormat format;
  std::vector<uint8_t> bytes;
};

// Decoded music, pulled by the mixer thread: fill `frames` stereo float frames (-1..1) and answer
// how many were written; fewer than asked means the end was reached.
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  virtual size_t read(float* stereo, size_t frames) = 0;
};

class Mixer;

class Voice {
 public:
  // Starts from the current position; looping repeats the whole sound.
  void play(bool looping);
  void stop();
  void set_position(size_t frame);
  bool is_playing() const;
  void set_volume(int hundredths_db);
  void set_pan(int pan);
  // Samples per second the sound is played at (clamped to kMinFrequency..kMaxFrequency).
  void set_frequency(int frequency);
  int frequency() const;
  const std::shared_ptr<const SoundData>& data() const { return m_data; }

 private:
  friend class Mixer;
  Voice(Mixer* mixer, std::shared_ptr<const SoundData> data);

  Mixer* m_mixer;
  std::shared_ptr<const SoundData> m_data;
  uint64_t m_position = 0;  // frames, 32.32 fixed point
  uint64_t m_step = 0;
  bool m_playing = false;
  bool m_looping = false;
  float m_left = 1.0f;
  float m_right = 1.0f;
  int m_volume = 0;
  int m_pan = 0;
  int m_frequency = 0;
};

class Stream {
 public:
  // Restart positions nothing here; the owner seeks its source (under Mixer::lock) first.
  void play();
  void pause();
  void stop();
  // 1 playing, 3 paused, 0 stopped or ended.
  int state() const;
  void set_gain(float gain);
  StreamSource& source() { return *m_source; }

 private:
  friend class Mixer;
  Stream(Mixer* mixer, std::unique_ptr<StreamSource> source);

  Mixer* m_mixer;
  std::unique_ptr<StreamSource> m_source;
  int m_state = 0;
  float m_gain = 1.0f;
};

// Adds every playing voice and stream into 16-bit stereo at kMixRate. Every public call takes
// the mixer's lock, so the audio thread and the program may call at once.
class Mixer {
 public:
  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  std::shared_ptr<Voice> create_voice(std::shared_ptr<const SoundData> data);
  std::shared_ptr<Stream> create_stream(std::unique_ptr<StreamSource> source);
  // Forgets a voice or stream; the mixer no longer plays it.
  void remove(const std::shared_ptr<Voice>& voice);
  void remove(const std::shared_ptr<Stream>& stream);

  // The system volume in front of everything, 0..65535.
  void set_master(uint32_t value);
  uint32_t master() const;

  // Writes `frames` interleaved stereo frames.
  void mix(int16_t* out, size_t frames);

  // For work on a stream's source between mixes (seeking).
  std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(m_mutex); }

  static float gain_of(int hundredths_db);

 private:
  friend class Voice;
  friend class Stream;
  void mix_voice(Voice& voice, float* accum, size_t frames);

  mutable std::recursive_mutex m_mutex;
  std::vector<std::shared_ptr<Voice>> m_voices;
  std::vector<std::shared_ptr<Stream>> m_streams;
  std::vector<float> m_accum;
  std::vector<float> m_stream_buffer;
  uint32_t m_master = 65535;
};

// The one audio device of the process. Without a device (SDL's dummy driver still opens one;
// a machine with none does not) the mixer is kept but nothing is heard, and that is said once in
// the log by the caller.
class AudioDevice {
 public:
  // Opens the default device at kMixRate, 16-bit stereo; false when there is none.
  static bool open();
  static void close();
  static bool is_open();
  // The process's mixer; it exists whether a device is open or not.
  static Mixer& mixer();
  // The driver's name ("" with no device), for the log.
  static const char* driver_name();
  // Stops the device from pulling on its own, so a test can drive the mixer by hand.
  static void pause(bool paused);
};

}  // namespace platform
