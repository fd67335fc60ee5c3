/*
 * Saves and restores the fog record as one block, holding the world lock from the opening name to
 * the closing brace.
 */
#include "world/Fog.h"

#include "core/archive/Archive.h"
#include "core/threads/CriticalSection.h"
#include "world/WorldLock.h"

bool CFog::Write(CArchive& archive) {
  CScopedLock lock(GetWorldLock());
  archive.NewLine(0);
  archive.Write("Fog{");
  archive.NewLine(1);
  archive.WriteKeyedFloat("-Start", start);
  archive.WriteKeyedFloat("-End", end);
  color.Write(archive);
  archive.NewLine(-1);
  archive.Write("}");
  archive.NewLine(0);
  return true;
}

bool CFog::Read(CArchive& archive) {
  CScopedLock lock(GetWorldLock());
  archive.Expect("Fog{");
  // Keys are expected in the order Write puts them, so both must change together.
  archive.Expect("-Start");
  archive.Read(start);
  archive.Expect("-End");
  archive.Read(end);
  color.Read(archive);
  archive.Expect("}");
  return true;
}
