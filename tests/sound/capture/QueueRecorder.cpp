/*
 * Notes 16-bit samples on their way to OpenAL. Filling a buffer stores a copy of its samples, and
 * queueing it appends that copy to the source's record, so refilling the buffer later leaves the
 * record unchanged. One lock guards both maps and is released before the library is called.
 * Clearing the records keeps the buffer copies, so a buffer filled earlier can still be queued and
 * recorded.
 */
#include "sound/capture/QueueRecorder.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/DynamicLibrary.h"
#include "support/Wait.h"

namespace {

std::mutex g_recordLock;
// Each buffer's samples as last given to it.
std::map<ALuint, std::vector<int16_t>> g_bufferData;
std::map<ALuint, QueueRecorder::Record> g_records;

// The library's own entry point of that name: this program's definitions
// stand in front of it.
template <class Function>
Function* Library(const char* name) {
  // The static belongs to one instantiation, so each function type loads the library once, at its
  // first use.
  static void* const library = Platform::LoadLibrary(Q47_OPENAL_LIBRARY_PATH);
  void* symbol = Platform::GetLibrarySymbol(library, name);
  if (symbol == nullptr) std::abort();
  return reinterpret_cast<Function*>(symbol);
}

}  // namespace

extern "C" {

void AL_APIENTRY alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size,
                                     ALsizei frequency) {
  static auto* const next = Library<decltype(alBufferData)>("alBufferData");
  {
    std::lock_guard<std::mutex> lock(g_recordLock);
    std::vector<int16_t>& samples = g_bufferData[buffer];
    // The size is in bytes: 5 bytes give 2 samples. Zero or less gives none, and the data pointer
    // is then not read.
    samples.resize(size > 0 ? static_cast<size_t>(size) / 2 : 0);
    if (!samples.empty()) std::memcpy(samples.data(), data, samples.size() * 2);
  }
  next(buffer, format, data, size, frequency);
}

void AL_APIENTRY alSourceQueueBuffers(ALuint source, ALsizei count, const ALuint* buffers) {
  static auto* const next = Library<decltype(alSourceQueueBuffers)>("alSourceQueueBuffers");
  {
    std::lock_guard<std::mutex> lock(g_recordLock);
    QueueRecorder::Record& record = g_records[source];
    for (ALsizei i = 0; i < count; ++i) {
      const std::vector<int16_t>& samples = g_bufferData[buffers[i]];
      record.samples.insert(record.samples.end(), samples.begin(), samples.end());
      // Queueing buffers of 400 and 100 samples on a new record leaves 500 samples and the sizes
      // {400, 100}.
      record.bufferSamples.push_back(samples.size());
    }
  }
  next(source, count, buffers);
}

// Setting a source's buffer replaces its whole queue: by that buffer, or by
// nothing for buffer 0.
void AL_APIENTRY alSourcei(ALuint source, ALenum parameter, ALint value) {
  static auto* const next = Library<decltype(alSourcei)>("alSourcei");
  if (parameter == AL_BUFFER) {
    std::lock_guard<std::mutex> lock(g_recordLock);
    g_records.erase(source);
    if (value != 0) {
      const std::vector<int16_t>& samples = g_bufferData[static_cast<ALuint>(value)];
      // A buffer of 400 samples starts the record anew with those samples and the sizes {400}.
      g_records[source] = QueueRecorder::Record{samples, {samples.size()}};
    }
  }
  next(source, parameter, value);
}

}  // extern "C"

namespace QueueRecorder {

void Reset() {
  std::lock_guard<std::mutex> lock(g_recordLock);
  g_records.clear();
}

Record Recorded(ALuint source) {
  std::lock_guard<std::mutex> lock(g_recordLock);
  auto found = g_records.find(source);
  return found != g_records.end() ? found->second : Record();
}

bool WaitForSamples(ALuint source, size_t count) {
  return TestSupport::WaitUntil([&] {
    // Locking inside the check leaves the lock free between checks, so that another thread can
    // queue buffers meanwhile.
    std::lock_guard<std::mutex> lock(g_recordLock);
    auto found = g_records.find(source);
    return found != g_records.end() && found->second.samples.size() >= count;
  });
}

}  // namespace QueueRecorder
