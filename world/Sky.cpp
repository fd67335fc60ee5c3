/*
 * Writes and reads the sky's record under the world lock; the flag comes before the faces in both,
 * so their order must change together.
 */
#include "world/Sky.h"

bool CSky::Write(CArchive& archive) {
  CScopedLock lock(GetWorldLock());
  archive.NewLine(0);
  archive.Write("Sky{");
  archive.NewLine(1);
  archive.WriteKeyedBool("-Enabled", enabled);
  CGraphicalSky::Write(archive);
  archive.NewLine(-1);
  archive.Write("}");
  archive.NewLine(0);
  return true;
}

bool CSky::Read(CArchive& archive) {
  CScopedLock lock(GetWorldLock());
  archive.Expect("Sky{");
  archive.Expect("-Enabled");
  archive.Read(enabled);
  CGraphicalSky::Read(archive);
  archive.Expect("}");
  return true;
}
