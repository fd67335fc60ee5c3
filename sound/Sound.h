#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <AL/al.h>

#include "core/ValueTypes.h"
#include "sound/VorbisLibrary.h"

class CSoundEngine;
struct CSoundBuffer;
class CWaveFile;

// One named sound of the engine: an OpenAL source with its buffers, loaded
// whole from a WAVE file or streamed from a WAVE or Ogg Vorbis file. A stream
// keeps three buffers queued, and while it plays the engine's refill thread
// refills them every 20 ms.
//
// Every operation runs under the sound lock except the refill, which takes
// none: it touches only the source, the decoder and the stream buffer, and
// every operation that changes those takes the sound off the refill thread
// first.
class CSound {
 public:
  explicit CSound(CSoundEngine* engine = nullptr);
  ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  // Seconds not above 0 choose 0.25 s per streamed buffer. ".wav" and ".ogg"
  // are told apart case-sensitively; an Ogg file always streams.
  bool Load(const std::string& path, bool stream, float bufferSeconds);
  bool LoadWave(const std::string& path);
  bool LoadWaveStream(const std::string& path, float bufferSeconds);
  bool LoadOgg(const std::string& path, float bufferSeconds);

  bool Play();
  bool Pause();
  bool Stop();
  bool Rewind();
  bool IsPlaying();
  bool IsPaused();
  bool IsStopped();

  float GetVolume();
  bool SetVolume(float gain);
  float GetPitch();
  bool SetPitch(float pitch);
  bool IsLooping();
  bool SetLooping(bool loop);
  float GetPlayPosition();
  bool SetPlayPosition(float seconds);
  float GetMaxDistance();
  void SetMaxDistance(float distance);
  float GetMinDistance();
  void SetMinDistance(float distance);
  float GetRolloffFactor();
  void SetRolloffFactor(float factor);
  CVector3f GetPosition();
  void SetPosition(const CVector3f& position);
  CVector3f GetVelocity();
  void SetVelocity(const CVector3f& velocity);
  CVector3f GetDirection();
  void SetDirection(const CVector3f& direction);
  void GetConeAngles(float& inner, float& outer);
  void SetConeAngles(float inner, float outer);
  float GetConeOuterVolume();
  void SetConeOuterVolume(float gain);

  const std::string& GetFileName() const { return m_fileName; }
  bool IsStreamed() const { return m_stream; }
  ALuint GetSource() const { return m_source; }
  // The byte size of one streamed buffer.
  size_t GetBufferSize() const { return m_bufferSize; }

  // Decodes 16-bit PCM until the capacity is full or the stream ends (0 at
  // its end); six channels come out in OpenAL's 5.1 order.
  static size_t DecodeOgg(OggVorbis_File* file, char* destination, size_t capacity, int channels);

  void Release();

  // One refill of a playing stream, on the engine's refill thread: whether
  // the stream goes on (false once it has played to its end without looping).
  bool RefillStream();

 private:
  enum StreamKind { kNotStreamed, kWaveStream, kOggStream };

  // Takes the sound off the refill thread; no refill of it runs afterwards.
  void StopRefill();
  // Stops the source whatever its state; a stream gives up its queue.
  bool StopPlayback();
  // The source's state; 0 when OpenAL reports an error.
  ALint SourceState();
  // The seconds of sound a source in this state starts from at its next
  // play.
  float HeldSeconds(ALint state);
  // Queues the first buffers of a stream set up by LoadWaveStream or LoadOgg.
  bool FillStream(const std::string& path);
  // Up to `capacity` bytes of the stream; 0 at its end.
  size_t ReadStream(const vorbis_info* info, char* destination, size_t capacity);
  // One buffer's worth into the data block; 0 at the end of a stream that
  // does not loop.
  size_t FillBuffer(const vorbis_info* info);
  void RewindStream();
  void CloseVorbis();
  float GetSourceFloat(ALenum parameter, float absent = 0);
  bool SetSourceFloat(ALenum parameter, float value);
  CVector3f GetSourceVector(ALenum parameter);
  void SetSourceVector(ALenum parameter, const CVector3f& value);
  bool IsInState(ALint state);

  CSoundEngine* m_engine;
  std::vector<CSoundBuffer*> m_buffers;
  // Stream buffers the first fill found no data for, out of the queue; only
  // the refill thread touches them while the stream plays.
  std::vector<ALuint> m_idleBuffers;
  ALuint m_source = 0;
  std::string m_fileName;
  bool m_stream = false;
  std::atomic<bool> m_loop{false};
  std::unique_ptr<CWaveFile> m_wave;
  std::unique_ptr<OggVorbis_File> m_vorbis;
  bool m_vorbisOpen = false;
  StreamKind m_streamKind = kNotStreamed;
  int m_streamFormat = 0;
  int m_streamRate = 0;
  char* m_data = nullptr;
  size_t m_bufferSize = 0;
  // Whether a stream's refill found its file's end without looping: what it
  // still holds queued then is its last buffers, no place to play on from.
  // Written by the refill, read once the sound is off the refill thread.
  bool m_readToEnd = false;
};
