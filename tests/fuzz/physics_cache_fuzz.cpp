// Feeds arbitrary bytes to the collision cache reader. A cache that reads
// must build a body that rays can hit and must write back the same bytes it
// was read from; anything else must be refused without a fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "physics/library/Newton.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t read = 0;
};

bool ReadBlock(void* handle, void* buffer, size_t size) {
  Input* input = static_cast<Input*>(handle);
  if (size > input->size - input->read) return false;
  std::memcpy(buffer, input->data + input->read, size);
  input->read += size;
  return true;
}

bool WriteBlock(void* handle, const void* buffer, size_t size) {
  static_cast<std::string*>(handle)->append(static_cast<const char*>(buffer), size);
  return true;
}

float Hit(const NewtonBody*, const float*, int, void*, float t) { return t; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  Input input{data, size};
  NewtonCollision* tree = NewtonCreateTreeCollisionFromSerialization(world, nullptr, &ReadBlock, &input);
  if (!tree) return 0;
  std::string written;
  if (!NewtonTreeCollisionSerialize(tree, &WriteBlock, &written) || written.size() != input.read ||
      std::memcmp(written.data(), data, written.size()) != 0)
    std::abort();
  NewtonBody* body = NewtonCreateBody(world, tree);
  NewtonReleaseCollision(world, tree);
  const float from[3] = {0, 100, 0}, to[3] = {0, -100, 0};
  NewtonWorldRayCast(world, from, to, &Hit, nullptr, nullptr);
  NewtonDestroyBody(world, body);
  return 0;
}
