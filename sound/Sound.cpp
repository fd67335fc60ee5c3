#include "sound/Sound.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "core/Utilities.h"
#include "sound/SoundEngine.h"
#include "sound/WaveFile.h"

namespace {

constexpr size_t kStreamBuffers = 3;
constexpr float kDefaultBufferSeconds = 0.25f;
// The decoder's sample rate sizes the stream buffer; no device plays rates
// above this, and a forged header must not make the buffer gigabytes large.
constexpr long kHighestOggRate = 384000;

bool NoALError() { return alGetError() == AL_NO_ERROR; }

float BufferSeconds(ALuint buffer) {
  ALint size = 0, bits = 0, channels = 0, frequency = 0;
  alGetBufferi(buffer, AL_SIZE, &size);
  alGetBufferi(buffer, AL_BITS, &bits);
  alGetBufferi(buffer, AL_CHANNELS, &channels);
  alGetBufferi(buffer, AL_FREQUENCY, &frequency);
  const int frameBytes = bits / 8 * channels;
  if (size <= 0 || frameBytes <= 0 || frequency <= 0) return 0;
  return static_cast<float>(size / frameBytes) / static_cast<float>(frequency);
}

// The sizes are whole frames: a stream buffer must never end inside one.
size_t WholeFrames(size_t bytes, size_t frameBytes) { return frameBytes ? bytes - bytes % frameBytes : 0; }

}  // namespace

CSound::CSound(CSoundEngine* engine) : m_engine(engine) {}

CSound::~CSound() { Release(); }

bool CSound::Load(const std::string& path, bool stream, float bufferSeconds) {
  CScopedLock lock(GetSoundLock());
  alGetError();
  if (alIsSource(m_source) != AL_TRUE) alGenSources(1, &m_source);
  if (!NoALError()) return false;
  const std::string extension = GetExtension(path);
  if (extension == ".wav") return stream ? LoadWaveStream(path, bufferSeconds) : LoadWave(path);
  if (extension == ".ogg") return LoadOgg(path, bufferSeconds);
  return false;
}

bool CSound::LoadWave(const std::string& path) {
  CScopedLock lock(GetSoundLock());
  if (!m_wave) m_wave = std::make_unique<CWaveFile>();
  bool loaded = m_wave->Load(path.c_str());
  if (loaded && m_buffers.empty()) {
    CSoundBuffer* buffer = nullptr;
    loaded = m_engine && m_engine->CreateBuffer(&buffer, false);
    if (loaded) m_buffers.push_back(buffer);
  }
  if (loaded) {
    const int format = m_wave->GetALFormat(alGetEnumValue);
    const size_t size = WholeFrames(m_wave->GetSize(), m_wave->GetFormat().blockAlignment);
    loaded = size != 0 && m_wave->GetData() && m_wave->GetFrequency() != 0 && format != 0;
    if (loaded) {
      alGetError();
      alBufferData(m_buffers.front()->name, format, m_wave->GetData(), static_cast<ALsizei>(size),
                   static_cast<ALsizei>(m_wave->GetFrequency()));
      loaded = NoALError();
    }
    if (loaded) {
      alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffers.front()->name));
      loaded = NoALError();
    }
  }
  m_wave->Close();
  if (loaded) {
    m_stream = false;
    m_fileName = path;
    m_streamKind = kNotStreamed;
  }
  return loaded;
}

bool CSound::LoadWaveStream(const std::string& path, float bufferSeconds) {
  CScopedLock lock(GetSoundLock());
  if (bufferSeconds <= 0) bufferSeconds = kDefaultBufferSeconds;
  if (!m_wave) m_wave = std::make_unique<CWaveFile>();
  m_wave->Close();
  if (!m_wave->OpenStream(path.c_str())) return false;
  const int format = m_wave->GetALFormat(alGetEnumValue);
  if (format == 0) {
    m_wave->Close();
    return false;
  }
  const WaveFormat& wave = m_wave->GetFormat();
  const size_t size =
      WholeFrames(static_cast<size_t>(static_cast<double>(wave.averageBytesPerSecond) * bufferSeconds),
                  wave.blockAlignment);
  if (size >= m_wave->GetSize()) {
    m_wave->Close();
    return LoadWave(path);
  }
  m_streamKind = kWaveStream;
  m_streamFormat = format;
  m_streamRate = static_cast<int>(m_wave->GetFrequency());
  m_bufferSize = size;
  return m_wave->Seek(0) && FillStream(path);
}

bool CSound::LoadOgg(const std::string& path, float bufferSeconds) {
  CScopedLock lock(GetSoundLock());
  if (bufferSeconds <= 0) bufferSeconds = kDefaultBufferSeconds;
  CloseVorbis();
  if (!m_vorbis) m_vorbis = std::make_unique<OggVorbis_File>();
  if (!OpenVorbisFile(path.c_str(), m_vorbis.get())) return false;
  m_vorbisOpen = true;
  const vorbis_info* info = g_vorbis.ov_info(m_vorbis.get(), -1);
  if (!info || info->rate <= 0 || info->rate > kHighestOggRate) return false;

  int format = 0;
  size_t frameBytes = 0;
  switch (info->channels) {
    case 1:
      format = AL_FORMAT_MONO16;
      frameBytes = 2;
      break;
    case 2:
      format = AL_FORMAT_STEREO16;
      frameBytes = 4;
      break;
    case 4:
      format = alGetEnumValue("AL_FORMAT_QUAD16");
      frameBytes = 8;
      break;
    case 6:
      format = alGetEnumValue("AL_FORMAT_51CHN16");
      frameBytes = 12;
      break;
    default:
      return false;
  }
  const size_t size = WholeFrames(
      static_cast<size_t>(static_cast<double>(info->rate) * static_cast<double>(frameBytes) * bufferSeconds),
      frameBytes);
  if (size == 0 || format == 0) return false;
  m_streamKind = kOggStream;
  m_streamFormat = format;
  m_streamRate = static_cast<int>(info->rate);
  m_bufferSize = size;
  g_vorbis.ov_pcm_seek(m_vorbis.get(), 0);
  return FillStream(path);
}

bool CSound::FillStream(const std::string& path) {
  while (m_buffers.size() < kStreamBuffers) {
    CSoundBuffer* buffer = nullptr;
    if (!m_engine || !m_engine->CreateBuffer(&buffer, true)) break;
    m_buffers.push_back(buffer);
  }
  if (m_buffers.empty() || m_bufferSize == 0) return false;
  char* data = static_cast<char*>(std::realloc(m_data, m_bufferSize));
  if (!data) return false;
  m_data = data;
  const vorbis_info* info = m_streamKind == kOggStream ? g_vorbis.ov_info(m_vorbis.get(), -1) : nullptr;
  alGetError();
  m_idleBuffers.clear();
  for (CSoundBuffer* buffer : m_buffers) {
    const size_t bytes = FillBuffer(info);
    if (bytes > 0) {
      alBufferData(buffer->name, m_streamFormat, m_data, static_cast<ALsizei>(bytes), m_streamRate);
      alSourceQueueBuffers(m_source, 1, &buffer->name);
    } else {
      m_idleBuffers.push_back(buffer->name);
    }
    if (!NoALError()) return false;
  }
  m_stream = true;
  m_readToEnd = false;
  m_fileName = path;
  return true;
}

size_t CSound::ReadStream(const vorbis_info* info, char* destination, size_t capacity) {
  if (m_streamKind == kWaveStream && m_wave)
    return WholeFrames(m_wave->Read(destination, capacity), m_wave->GetFormat().blockAlignment);
  if (m_streamKind == kOggStream && m_vorbisOpen && info)
    return DecodeOgg(m_vorbis.get(), destination, capacity, info->channels);
  return 0;
}

// A looping stream fills each buffer whole, starting over as often as its end
// comes within it: one shorter than its buffers would otherwise keep no more
// than its own length queued, and its queue would run dry unless each refill
// came within that time.
size_t CSound::FillBuffer(const vorbis_info* info) {
  size_t filled = ReadStream(info, m_data, m_bufferSize);
  while (m_loop && filled < m_bufferSize) {
    RewindStream();
    const size_t more = ReadStream(info, m_data + filled, m_bufferSize - filled);
    // An empty stream has nothing to start over with.
    if (more == 0) break;
    filled += more;
  }
  return filled;
}

void CSound::RewindStream() {
  if (m_streamKind == kWaveStream && m_wave)
    m_wave->Seek(0);
  else if (m_streamKind == kOggStream && m_vorbisOpen)
    g_vorbis.ov_pcm_seek(m_vorbis.get(), 0);
}

size_t CSound::DecodeOgg(OggVorbis_File* file, char* destination, size_t capacity, int channels) {
  if (!file || !destination || !g_vorbis.ov_read) return 0;
  size_t filled = 0;
  int bitstream = 0;
  while (filled < capacity) {
    const size_t room = capacity - filled;
    const long got = g_vorbis.ov_read(file, destination + filled, room > INT_MAX ? INT_MAX : static_cast<int>(room),
                                      0, 2, 1, &bitstream);
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  if (channels == 6) {
    // Vorbis orders 5.1 as front left, centre, front right, rear left, rear
    // right, LFE; OpenAL wants front left, front right, centre, LFE, rear
    // left, rear right.
    int16_t* samples = reinterpret_cast<int16_t*>(destination);
    for (size_t frame = 0; frame + 1 <= filled / 12; ++frame) {
      int16_t* s = samples + frame * 6;
      std::swap(s[1], s[2]);
      std::swap(s[3], s[5]);
      std::swap(s[4], s[5]);
    }
  }
  return filled;
}

bool CSound::RefillStream() {
  alGetError();
  ALint processed = 0;
  alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
  const vorbis_info* info = nullptr;
  if (m_streamKind == kOggStream) {
    if (!m_vorbisOpen) return false;
    info = g_vorbis.ov_info(m_vorbis.get(), -1);
    if (!info) return false;
  }
  for (; processed > 0; --processed) {
    if (!NoALError()) return true;
    ALuint buffer = 0;
    alSourceUnqueueBuffers(m_source, 1, &buffer);
    const size_t bytes = FillBuffer(info);
    if (bytes == 0 && !m_loop) {
      m_readToEnd = true;
      return false;
    }
    if (bytes > 0) {
      alBufferData(buffer, m_streamFormat, m_data, static_cast<ALsizei>(bytes), m_streamRate);
      alSourceQueueBuffers(m_source, 1, &buffer);
    }
  }
  // Buffers the stream's end left empty at its first fill join the queue once
  // it loops, so that it holds as much as any other stream's.
  while (m_loop && !m_idleBuffers.empty() && NoALError()) {
    const size_t bytes = FillBuffer(info);
    if (bytes == 0) break;
    alBufferData(m_idleBuffers.back(), m_streamFormat, m_data, static_cast<ALsizei>(bytes), m_streamRate);
    alSourceQueueBuffers(m_source, 1, &m_idleBuffers.back());
    m_idleBuffers.pop_back();
  }
  // A refill that came too late finds the source stopped with the queue run
  // dry; with data queued again it must play on, or one stall ends the stream.
  ALint state = 0;
  ALint queued = 0;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
  if (state == AL_STOPPED && queued > 0 && NoALError()) alSourcePlay(m_source);
  return true;
}

bool CSound::Play() {
  CScopedLock lock(GetSoundLock());
  // A source with nothing queued (a stream whose queue a stop gave up) would
  // only pass to stopped: it plays nothing, and is left as it is.
  alGetError();
  ALint queued = 0;
  alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
  if (!NoALError() || queued <= 0) return false;
  // A stream stopped with buffers queued has played to its end, or ran dry
  // while its refill came late. Played to its end, it plays again only after
  // a rewind, as when a stop gave its queue up: playing its queue again would
  // repeat its last buffers. Run dry, it goes on from where its file is,
  // refilled first so as not to play its queue over again.
  if (m_stream && SourceState() == AL_STOPPED) {
    StopRefill();
    if (m_readToEnd || !RefillStream()) return false;
  }
  alSourcePlay(m_source);
  if (!NoALError()) return false;
  // Only after the source plays: buffers queued on a stopped source count as
  // processed, and a refill before the play would overwrite them unheard.
  if (m_stream && m_engine) m_engine->GetStreamRefiller().Start(this);
  return true;
}

void CSound::StopRefill() {
  if (m_engine) m_engine->GetStreamRefiller().Stop(this);
}

// OpenAL pauses only a playing source and leaves any other as it is; the
// answer is whether the sound is paused.
bool CSound::Pause() {
  CScopedLock lock(GetSoundLock());
  StopRefill();
  alGetError();
  alSourcePause(m_source);
  return NoALError() && SourceState() == AL_PAUSED;
}

// A sound not played since its load or rewind is not stopped by OpenAL, and
// a stream keeps its queue then, so that it still plays.
bool CSound::Stop() {
  CScopedLock lock(GetSoundLock());
  if (SourceState() == AL_INITIAL) return false;
  return StopPlayback();
}

bool CSound::StopPlayback() {
  StopRefill();
  alGetError();
  alSourceStop(m_source);
  if (!NoALError()) return false;
  // A whole sound keeps its buffer, so that it plays again after a stop; a
  // stream gives its queue up, since a rewind queues it afresh.
  if (m_stream) {
    alSourcei(m_source, AL_BUFFER, 0);
    m_idleBuffers.clear();
    return NoALError();
  }
  return true;
}

bool CSound::Rewind() {
  CScopedLock lock(GetSoundLock());
  if (m_stream) {
    StopPlayback();
    const std::string path = m_fileName;
    if (!Load(path, true, -1.0f)) return false;
  }
  // A reloaded stream too is left as not played since, like a whole sound,
  // rather than stopped.
  alGetError();
  alSourceRewind(m_source);
  return NoALError();
}

ALint CSound::SourceState() {
  CScopedLock lock(GetSoundLock());
  alGetError();
  ALint state = 0;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  return NoALError() ? state : 0;
}

bool CSound::IsInState(ALint wanted) { return SourceState() == wanted; }

bool CSound::IsPlaying() { return IsInState(AL_PLAYING); }
bool CSound::IsPaused() { return IsInState(AL_PAUSED); }
bool CSound::IsStopped() { return IsInState(AL_STOPPED); }

float CSound::GetSourceFloat(ALenum parameter, float absent) {
  CScopedLock lock(GetSoundLock());
  ALfloat value = absent;
  alGetSourcef(m_source, parameter, &value);
  return value;
}

bool CSound::SetSourceFloat(ALenum parameter, float value) {
  CScopedLock lock(GetSoundLock());
  alGetError();
  alSourcef(m_source, parameter, value);
  return NoALError();
}

CVector3f CSound::GetSourceVector(ALenum parameter) {
  CScopedLock lock(GetSoundLock());
  ALfloat value[3] = {0, 0, 0};
  alGetSourcefv(m_source, parameter, value);
  // A z of 0 comes back as 0, not as the -0 that negating it gives (shown as
  // "-0.000").
  return CVector3f(value[0], value[1], value[2] == 0.0f ? 0.0f : -value[2]);
}

void CSound::SetSourceVector(ALenum parameter, const CVector3f& value) {
  CScopedLock lock(GetSoundLock());
  alSource3f(m_source, parameter, value.x, value.y, -value.z);
}

float CSound::GetVolume() { return GetSourceFloat(AL_GAIN); }
bool CSound::SetVolume(float gain) { return SetSourceFloat(AL_GAIN, gain); }
float CSound::GetPitch() { return GetSourceFloat(AL_PITCH); }
bool CSound::SetPitch(float pitch) { return SetSourceFloat(AL_PITCH, pitch); }

bool CSound::IsLooping() { return m_loop; }

bool CSound::SetLooping(bool loop) {
  CScopedLock lock(GetSoundLock());
  m_loop = loop;
  alGetError();
  // A stream loops by restarting its decoder; looping its source would
  // replay the queue instead.
  if (!m_stream) alSourcei(m_source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  return NoALError();
}

float CSound::GetPlayPosition() { return GetSourceFloat(AL_SEC_OFFSET); }

// OpenAL holds a playing or paused source to what it has queued, but takes
// any position for another and starts it from 0 where the position is past
// its end: the answer is whether it will play from there.
bool CSound::SetPlayPosition(float seconds) {
  CScopedLock lock(GetSoundLock());
  const ALint state = SourceState();
  if (state != AL_PLAYING && state != AL_PAUSED && !(seconds < HeldSeconds(state))) return false;
  return SetSourceFloat(AL_SEC_OFFSET, seconds);
}

// A stream holds what its load or rewind queued until it plays. Once it has
// played, a stop has taken its queue and its end left a rest that is no
// place in its file, and its refill may be at the idle buffers meanwhile.
float CSound::HeldSeconds(ALint state) {
  if (m_buffers.empty()) return 0;
  if (!m_stream) return BufferSeconds(m_buffers.front()->name);
  if (state != AL_INITIAL) return 0;
  float seconds = 0;
  for (const CSoundBuffer* buffer : m_buffers)
    if (std::find(m_idleBuffers.begin(), m_idleBuffers.end(), buffer->name) == m_idleBuffers.end())
      seconds += BufferSeconds(buffer->name);
  return seconds;
}

float CSound::GetMaxDistance() { return GetSourceFloat(AL_MAX_DISTANCE); }
void CSound::SetMaxDistance(float distance) { SetSourceFloat(AL_MAX_DISTANCE, distance); }
float CSound::GetMinDistance() { return GetSourceFloat(AL_REFERENCE_DISTANCE); }
void CSound::SetMinDistance(float distance) { SetSourceFloat(AL_REFERENCE_DISTANCE, distance); }
float CSound::GetRolloffFactor() { return GetSourceFloat(AL_ROLLOFF_FACTOR); }
void CSound::SetRolloffFactor(float factor) { SetSourceFloat(AL_ROLLOFF_FACTOR, factor); }
CVector3f CSound::GetPosition() { return GetSourceVector(AL_POSITION); }
void CSound::SetPosition(const CVector3f& position) { SetSourceVector(AL_POSITION, position); }
CVector3f CSound::GetVelocity() { return GetSourceVector(AL_VELOCITY); }
void CSound::SetVelocity(const CVector3f& velocity) { SetSourceVector(AL_VELOCITY, velocity); }
CVector3f CSound::GetDirection() { return GetSourceVector(AL_DIRECTION); }
void CSound::SetDirection(const CVector3f& direction) { SetSourceVector(AL_DIRECTION, direction); }

void CSound::GetConeAngles(float& inner, float& outer) {
  inner = GetSourceFloat(AL_CONE_INNER_ANGLE);
  outer = GetSourceFloat(AL_CONE_OUTER_ANGLE);
}

void CSound::SetConeAngles(float inner, float outer) {
  SetSourceFloat(AL_CONE_INNER_ANGLE, inner);
  SetSourceFloat(AL_CONE_OUTER_ANGLE, outer);
}

float CSound::GetConeOuterVolume() { return GetSourceFloat(AL_CONE_OUTER_GAIN); }
void CSound::SetConeOuterVolume(float gain) { SetSourceFloat(AL_CONE_OUTER_GAIN, gain); }

void CSound::CloseVorbis() {
  if (m_vorbis && m_vorbisOpen && g_vorbis.ov_clear) g_vorbis.ov_clear(m_vorbis.get());
  m_vorbisOpen = false;
}

void CSound::Release() {
  CScopedLock lock(GetSoundLock());
  StopPlayback();
  if (!m_buffers.empty()) {
    alGetError();
    alSourcei(m_source, AL_BUFFER, 0);
    for (CSoundBuffer* buffer : m_buffers) buffer->Release();
    m_buffers.clear();
    m_idleBuffers.clear();
  }
  if (alIsSource(m_source) == AL_TRUE) alDeleteSources(1, &m_source);
  m_source = 0;
  m_wave.reset();
  CloseVorbis();
  m_vorbis.reset();
  std::free(m_data);
  m_data = nullptr;
  m_streamKind = kNotStreamed;
}
