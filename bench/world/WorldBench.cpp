// 2,000 entities looked up by id 50 times each: through one kind's map, through
// the collection of eleven maps when the id lives in the last of them, and
// through the ordered map of the same entities used directly. Rounds
// alternate; the best round of each side counts. Goals: the map and the
// collection each at most 1.5 times the direct lookup (the collection keeps
// one index of the ids of every kind, rather than asking each map in turn).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Uuid.h"
#include "world/WorldMap.h"
#include "world/WorldMapCollection.h"
#include "world/WorldMapTestSupport.h"

namespace {

const int kEntities = 2000;
const int kPasses = 50;
const int kRounds = 7;

template <class Work>
double Seconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  std::vector<std::string> ids;
  std::vector<std::unique_ptr<CWorldMap<CTestThing>>> maps;
  CWorldMapCollection collection;
  for (int i = 0; i < 11; ++i) {
    maps.push_back(std::make_unique<CWorldMap<CTestThing>>("Map" + std::to_string(i)));
    collection.AddMap(maps.back().get());
  }
  CWorldMap<CTestThing>& last = *maps.back();
  std::map<std::string, CTestThing> direct;
  for (int i = 0; i < kEntities; ++i) {
    ids.push_back(CUuid().GetText());
    const CTestThing thing(ids.back(), "thing");
    last.Insert(thing);
    direct.emplace(ids.back(), thing);
  }
  for (int i = 0; i < 10; ++i)
    for (int k = 0; k < kEntities / 10; ++k) maps[i]->Insert(CTestThing(CUuid().GetText(), "other"));

  double map = 1e9, through = 1e9, plain = 1e9;
  long found = 0;
  for (int round = 0; round < kRounds; ++round) {
    map = std::min(map, Seconds([&] {
      for (int pass = 0; pass < kPasses; ++pass)
        for (const std::string& id : ids) found += last.GetUnit(id) != nullptr;
    }));
    through = std::min(through, Seconds([&] {
      for (int pass = 0; pass < kPasses; ++pass)
        for (const std::string& id : ids) found += collection.GetUnit(id) != nullptr;
    }));
    plain = std::min(plain, Seconds([&] {
      for (int pass = 0; pass < kPasses; ++pass)
        for (const std::string& id : ids) {
          auto it = direct.find(id);
          CEntity* entity = it != direct.end() ? &it->second : nullptr;
          found += entity != nullptr;
        }
    }));
  }
  std::printf("world: %d lookups by id: map %.3f ms, collection %.3f ms, ordered map %.3f ms; "
              "ratio map %.2f (goal <= 1.5), collection %.2f (goal <= 1.5) [%ld]\n",
              kEntities * kPasses, map * 1000, through * 1000, plain * 1000, map / plain, through / plain, found);
  return 0;
}
