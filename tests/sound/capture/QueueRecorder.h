#pragma once

#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// What the sound engine gives its sources to play, taken from its OpenAL
// calls as it makes them: this program defines the OpenAL entry points that
// fill and queue buffers, notes what passes and hands each call on to the
// library. A source's record is the 16-bit samples of every buffer queued on
// it, in queue order, since its queue was last emptied (a stream's stop), so
// a test reads what a stream queued however late its refills ran, where the
// device's output would show a gap wherever a refill came too late for it.
namespace QueueRecorder {

struct Record {
  std::vector<int16_t> samples;
  // The samples of each buffer as it was queued, in order.
  std::vector<size_t> bufferSamples;
};

// Forgets every source's record.
void Reset();
Record Recorded(ALuint source);
// Waits until the source's record holds at least `count` samples; false if
// it never does.
bool WaitForSamples(ALuint source, size_t count);

}  // namespace QueueRecorder
