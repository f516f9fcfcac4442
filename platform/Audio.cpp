#include "platform/Audio.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Crash.h"

namespace platform {

namespace {

uint64_t step_for(int frequency) { return (static_cast<uint64_t>(frequency) << 32) / kMixRate; }

int clamp_frequency(int frequency) { return std::clamp(frequency, kMinFrequency, kMaxFrequency); }

// The raw sample value; the voice's gains carry the scale to -1..1.
template <int Bits>
inline float sample_at(const uint8_t* data, size_t index) {
  if constexpr (Bits == 8) {
    return static_cast<float>(static_cast<int>(data[index]) - 128);
  } else {
    int16_t value;
    std::memcpy(&value, data + index * 2, 2);
    return static_cast<float>(value);
  }
}

// One run of output frames in which the position stays inside the sound, for one sample layout.
// Between two source frames the value is interpolated on a straight line; the frame after the
// last is the first again when looping, else the last one held. Only the run that reaches the
// last frame needs that check (Checked).
template <int Bits, int Channels, bool Checked>
void mix_run(const uint8_t* data, size_t length, bool looping, uint64_t& position, uint64_t step, float* out,
             size_t frames, float left, float right) {
  const float scale = 1.0f / 4294967296.0f;
  for (size_t i = 0; i < frames; ++i) {
    size_t index = static_cast<size_t>(position >> 32);
    size_t next = index + 1;
    if constexpr (Checked) next = next < length ? next : (looping ? 0 : index);
    float t = static_cast<float>(position & 0xFFFFFFFFu) * scale;
    if constexpr (Channels == 1) {
      float a = sample_at<Bits>(data, index);
      float b = sample_at<Bits>(data, next);
      float v = a + (b - a) * t;
      out[2 * i] += v * left;
      out[2 * i + 1] += v * right;
    } else {
      float al = sample_at<Bits>(data, index * 2);
      float bl = sample_at<Bits>(data, next * 2);
      float ar = sample_at<Bits>(data, index * 2 + 1);
      float br = sample_at<Bits>(data, next * 2 + 1);
      out[2 * i] += (al + (bl - al) * t) * left;
      out[2 * i + 1] += (ar + (br - ar) * t) * right;
    }
    position += step;
  }
}

template <int Bits, int Channels>
void mix_span(const uint8_t* data, size_t length, bool looping, uint64_t& position, uint64_t step, float* out,
              size_t frames, float left, float right) {
  const float unit = Bits == 8 ? 1.0f / 128.0f : 1.0f / 32768.0f;
  left *= unit;
  right *= unit;
  // Frames whose next source frame is inside the sound need no check.
  const uint64_t safe_end = static_cast<uint64_t>(length - 1) << 32;
  if (position < safe_end) {
    uint64_t run = (safe_end - position + step - 1) / step;
    size_t n = static_cast<size_t>(std::min<uint64_t>(run, frames));
    mix_run<Bits, Channels, false>(data, length, looping, position, step, out, n, left, right);
    out += 2 * n;
    frames -= n;
  }
  mix_run<Bits, Channels, true>(data, length, looping, position, step, out, frames, left, right);
}

}  // namespace

// --- Voice ---

Voice::Voice(Mixer* mixer, std::shared_ptr<const SoundData> data) : m_mixer(mixer), m_data(std::move(data)) {
  m_frequency = clamp_frequency(m_data->format.rate);
  m_step = step_for(m_frequency);
}

void Voice::play(bool looping) {
  auto guard = m_mixer->lock();
  m_looping = looping;
  m_playing = true;
}

void Voice::stop() {
  auto guard = m_mixer->lock();
  m_playing = false;
}

void Voice::set_position(size_t frame) {
  auto guard = m_mixer->lock();
  m_position = static_cast<uint64_t>(frame) << 32;
}

bool Voice::is_playing() const {
  auto guard = m_mixer->lock();
  return m_playing;
}

void Voice::set_volume(int hundredths_db) {
  auto guard = m_mixer->lock();
  m_volume = std::clamp(hundredths_db, -10000, 0);
  float gain = Mixer::gain_of(m_volume);
  m_left = gain * (m_pan > 0 ? Mixer::gain_of(-m_pan) : 1.0f);
  m_right = gain * (m_pan < 0 ? Mixer::gain_of(m_pan) : 1.0f);
}

void Voice::set_pan(int pan) {
  auto guard = m_mixer->lock();
  m_pan = std::clamp(pan, -10000, 10000);
  set_volume(m_volume);
}

void Voice::set_frequency(int frequency) {
  auto guard = m_mixer->lock();
  m_frequency = clamp_frequency(frequency);
  m_step = step_for(m_frequency);
}

int Voice::frequency() const {
  auto guard = m_mixer->lock();
  return m_frequency;
}

// --- Stream ---

Stream::Stream(Mixer* mixer, std::unique_ptr<StreamSource> source) : m_mixer(mixer), m_source(std::move(source)) {}

void Stream::play() {
  auto guard = m_mixer->lock();
  m_state = 1;
}

void Stream::pause() {
  auto guard = m_mixer->lock();
  if (m_state == 1) m_state = 3;
}

void Stream::stop() {
  auto guard = m_mixer->lock();
  m_state = 0;
}

int Stream::state() const {
  auto guard = m_mixer->lock();
  return m_state;
}

void Stream::set_gain(float gain) {
  auto guard = m_mixer->lock();
  m_gain = gain;
}

// --- Mixer ---

Mixer::Mixer() = default;
Mixer::~Mixer() = default;

float Mixer::gain_of(int hundredths_db) {
  if (hundredths_db <= -10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredths_db / 2000.0));
}

std::shared_ptr<Voice> Mixer::create_voice(std::shared_ptr<const SoundData> data) {
  if (!data) return nullptr;
  auto guard = lock();
  std::shared_ptr<Voice> voice(new Voice(this, std::move(data)));
  m_voices.push_back(voice);
  return voice;
}

std::shared_ptr<Stream> Mixer::create_stream(std::unique_ptr<StreamSource> source) {
  if (!source) return nullptr;
  auto guard = lock();
  std::shared_ptr<Stream> stream(new Stream(this, std::move(source)));
  m_streams.push_back(stream);
  return stream;
}

void Mixer::remove(const std::shared_ptr<Voice>& voice) {
  auto guard = lock();
  std::erase(m_voices, voice);
}

void Mixer::remove(const std::shared_ptr<Stream>& stream) {
  auto guard = lock();
  std::erase(m_streams, stream);
}

void Mixer::set_master(uint32_t value) {
  auto guard = lock();
  m_master = std::min<uint32_t>(value, 65535);
}

uint32_t Mixer::master() const {
  auto guard = lock();
  return m_master;
}

void Mixer::mix_voice(Voice& voice, float* accum, size_t frames) {
  const SoundData& data = *voice.m_data;
  size_t align = static_cast<size_t>(data.format.block_align());
  size_t length = align == 0 ? 0 : data.bytes.size() / align;
  if (length == 0 || voice.m_step == 0) {
    voice.m_playing = false;
    return;
  }
  const uint64_t end = static_cast<uint64_t>(length) << 32;
  const int kind = (data.format.bits == 8 ? 0 : 2) + (data.format.channels == 2 ? 1 : 0);
  size_t done = 0;
  while (done < frames) {
    if (voice.m_position >= end) {
      if (!voice.m_looping) {
        voice.m_playing = false;
        voice.m_position = end;
        return;
      }
      voice.m_position %= end;
    }
    // Output frames until the position leaves the sound.
    uint64_t run = (end - voice.m_position + voice.m_step - 1) / voice.m_step;
    size_t n = static_cast<size_t>(std::min<uint64_t>(run, frames - done));
    float* out = accum + 2 * done;
    switch (kind) {
      case 0: mix_span<8, 1>(data.bytes.data(), length, voice.m_looping, voice.m_position, voice.m_step, out, n, voice.m_left, voice.m_right); break;
      case 1: mix_span<8, 2>(data.bytes.data(), length, voice.m_looping, voice.m_position, voice.m_step, out, n, voice.m_left, voice.m_right); break;
      case 2: mix_span<16, 1>(data.bytes.data(), length, voice.m_looping, voice.m_position, voice.m_step, out, n, voice.m_left, voice.m_right); break;
      default: mix_span<16, 2>(data.bytes.data(), length, voice.m_looping, voice.m_position, voice.m_step, out, n, voice.m_left, voice.m_right); break;
    }
    done += n;
  }
}

void Mixer::mix(int16_t* out, size_t frames) {
  auto guard = lock();
  m_accum.assign(frames * 2, 0.0f);
  for (auto& voice : m_voices)
    if (voice->m_playing) mix_voice(*voice, m_accum.data(), frames);
  for (auto& stream : m_streams) {
    if (stream->m_state != 1) continue;
    m_stream_buffer.assign(frames * 2, 0.0f);
    size_t got = stream->m_source->read(m_stream_buffer.data(), frames);
    if (got < frames) stream->m_state = 0;
    got = std::min(got, frames);
    for (size_t i = 0; i < got * 2; ++i) m_accum[i] += m_stream_buffer[i] * stream->m_gain;
  }
  const float master = static_cast<float>(m_master) / 65535.0f * 32768.0f;
  for (size_t i = 0; i < frames * 2; ++i) {
    float v = std::nearbyint(m_accum[i] * master);
    out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
  }
}

// --- Device ---

namespace {

struct DeviceState {
  Mixer mixer;
  SDL_AudioDeviceID device = 0;
  char driver[64] = {};
  pid_t opener = 0;
};

DeviceState& device_state() {
  static DeviceState* state = new DeviceState();  // outlives the audio thread at exit
  return *state;
}

void SDLCALL audio_callback(void* /*user*/, Uint8* stream, int length) {
  // SDL makes the thread; its first call gives it the stack on which a fault in the mixer or
  // a decoder, a stack overflow above all, can still be reported (later calls find it there).
  prepare_crash_stack();
  device_state().mixer.mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

}  // namespace

bool AudioDevice::open() {
  DeviceState& state = device_state();
  if (state.device != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = audio_callback;
  SDL_AudioSpec have{};
  state.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (state.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  const char* name = SDL_GetCurrentAudioDriver();
  std::snprintf(state.driver, sizeof state.driver, "%s", name ? name : "");
  SDL_PauseAudioDevice(state.device, 0);
  // The mixing thread reads the static state: it must end before the statics go, and before a
  // leak checker at exit stops every thread to scan them, which fails on a thread running free.
  // A child forked after this has the device's handle but neither its thread nor, perhaps, the
  // lock that thread held, so only the process that opened the device closes it.
  state.opener = getpid();
  static const bool closes_at_exit = std::atexit([] {
    if (device_state().opener == getpid()) AudioDevice::close();
  }) == 0;
  (void)closes_at_exit;
  return true;
}

void AudioDevice::close() {
  DeviceState& state = device_state();
  if (state.device == 0) return;
  SDL_CloseAudioDevice(state.device);
  state.device = 0;
  state.driver[0] = '\0';
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioDevice::is_open() { return device_state().device != 0; }

Mixer& AudioDevice::mixer() { return device_state().mixer; }

const char* AudioDevice::driver_name() { return device_state().driver; }

void AudioDevice::pause(bool paused) {
  DeviceState& state = device_state();
  if (state.device != 0) SDL_PauseAudioDevice(state.device, paused ? 1 : 0);
}

}  // namespace platform
