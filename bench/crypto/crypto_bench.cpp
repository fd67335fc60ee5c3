// Times q47crypto's functions on 16 MiB with hex output against the same
// Crypto++ pipeline (input string in, upper-case hex text out) called
// directly in the same run, and prints module time / direct time for each.
// The two sides take turns, round by round, so that a change in the machine's
// load reaches both alike; each side's best round counts. The aim is 1.2 or
// less.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <cryptopp/arc4.h>
#include <cryptopp/crc.h>
#include <cryptopp/default.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>
#include <cryptopp/zlib.h>

#include "host/script/ScriptManager.h"
#include "modules/q47crypto.h"
#include "script/LuaState.h"

namespace {

using namespace CryptoPP;

const size_t kSize = size_t(16) << 20;
const int kRounds = 5;

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The direct pipeline: the string through the transformation into hex text.
std::string Direct(const std::string& data, BufferedTransformation* transformation) {
  std::string hex;
  transformation->Attach(new HexEncoder(new StringSink(hex), true));
  StringSource(data, true, transformation);
  return hex;
}

}  // namespace

int main() {
  CScriptManager manager;
  Q47::q47crypto& crypto = *manager.FindModule<Q47::q47crypto>("q47crypto");
  crypto.setHexOutputEnabled(true);
  lua_State* L = manager.GetLuaState()->GetCState();

  // Text-like bytes: compressible, but not trivially.
  std::string data(kSize, '\0');
  unsigned state = 12345;
  for (size_t i = 0; i < kSize; ++i) {
    state = state * 1103515245u + 12345u;
    data[i] = "etaoin shrdlu cmfwyp\n"[(state >> 16) % 21];
  }
  std::string packed;
  StringSource(data, true, new ZlibCompressor(new StringSink(packed)));

  auto handle = [&](const std::string& bytes) {
    lua_pushlstring(L, bytes.data(), bytes.size());
    LuaHandle value(manager.GetLuaState(), -1);
    lua_pop(L, 1);
    return value;
  };
  const LuaHandle input = handle(data);
  const LuaHandle packedInput = handle(packed);

  struct Case {
    const char* name;
    std::function<void()> module;
    std::function<void()> direct;
  };
  const byte arc4Key[16] = {'b', 'e', 'n', 'c', 'h'};
  const Case cases[] = {
      {"hashSHA256", [&] { crypto.hashSHA256(input); },
       [&] { SHA256 h; Direct(data, new HashFilter(h)); }},
      {"hashSHA512", [&] { crypto.hashSHA512(input); },
       [&] { SHA512 h; Direct(data, new HashFilter(h)); }},
      {"checksumCRC", [&] { crypto.checksumCRC(input); },
       [&] { CRC32 h; Direct(data, new HashFilter(h)); }},
      {"hmacSHA256", [&] { crypto.hmacSHA256(input, "bench key"); },
       [&] { HMAC<SHA256> h(reinterpret_cast<const byte*>("bench key"), 9); Direct(data, new HashFilter(h)); }},
      {"encryptARC4", [&] { crypto.encryptARC4(input, "bench"); },
       [&] { Weak::ARC4 c(arc4Key, 16); Direct(data, new StreamTransformationFilter(c)); }},
      {"encryptDES", [&] { crypto.encryptDES(input, "bench"); },
       [&] { Direct(data, new LegacyEncryptor("bench")); }},
      {"compressZLIB", [&] { crypto.compressZLIB(input); },
       [&] { Direct(data, new ZlibCompressor(nullptr, 6, 15, true)); }},
      {"decompressZLIB", [&] { crypto.decompressZLIB(packedInput); },
       [&] { Direct(packed, new ZlibDecompressor()); }},
  };
  std::printf("q47crypto on 16 MiB, hex output: module / Crypto++ directly (sides in turn, best of %d)\n", kRounds);
  for (const Case& c : cases) {
    double direct = 1e30, module = 1e30;
    for (int round = 0; round < kRounds; ++round) {
      // Which side goes first alternates too.
      auto runModule = [&] {
        module = std::min(module, Seconds([&] {
                            c.module();
                            lua_setgcthreshold(L, 0);  // the results go before the next round
                          }));
      };
      if (round % 2 == 0) runModule();
      direct = std::min(direct, Seconds(c.direct));
      if (round % 2 == 1) runModule();
    }
    std::printf("%-16s module %8.3f s  direct %8.3f s  ratio %.2f\n", c.name, module, direct, module / direct);
  }
  return 0;
}
