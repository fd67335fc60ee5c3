/*
 * Stores one edge as a braced record; Read expects the fields in the order Write puts them, so the
 * two must change together.
 */
#include "world/WaypointConnection.h"

#include "core/archive/Archive.h"

void CWaypointConnection::Reset() {
  m_destination.clear();
  m_cost = 0.0f;
}

bool CWaypointConnection::Write(CArchive& archive) {
  archive.Write("Connection{");
  archive.NewLine(1);
  m_id.Write(archive);
  // Each write runs only if the one before succeeded; a failure skips the line break, but the cost
  // is still written.
  if (archive.Write("-Waypoint") && archive.WriteSpaces(1) && archive.Write(m_destination)) archive.NewLine(0);
  archive.WriteKeyedFloat("-Cost", m_cost);
  archive.NewLine(-1);
  archive.Write("}");
  archive.NewLine(0);
  return true;
}

bool CWaypointConnection::Read(CArchive& archive) {
  if (archive.ReadString() != "Connection{") return false;
  m_id.Read(archive);
  archive.Expect("-Waypoint");
  archive.Read(m_destination);
  archive.Expect("-Cost");
  archive.Read(m_cost);
  archive.Expect("}");
  return true;
}
