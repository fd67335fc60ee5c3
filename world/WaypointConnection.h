#pragma once

#include <string>

#include "core/archive/Serializable.h"
#include "core/Uuid.h"

// One outgoing edge of a waypoint: its own id, the destination waypoint's id
// and a cost. Copied by value, id included.
class CWaypointConnection : public virtual CSerializable {
 public:
  CWaypointConnection() = default;
  virtual ~CWaypointConnection() = default;

  // Forgets destination and cost; keeps the id.
  void Reset();

  // "Connection{" with "-Id", "-Waypoint" and "-Cost". Read answers false,
  // with the token consumed, at anything but "Connection{": that ends a
  // waypoint's list.
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47WAYPOINTCONNECTION"; }

  CUuid m_id;
  std::string m_destination;
  float m_cost = 0.0f;
};
