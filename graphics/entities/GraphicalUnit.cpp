/*
 * Adds an octree flag to the base part and its record; a change of the flag on an added unit
 * replaces its node.
 */
#include "graphics/entities/GraphicalUnit.h"

#include "graphics/GraphicsEngine.h"
#include "core/archive/Archive.h"

CGraphicalUnit::CGraphicalUnit() = default;

CGraphicalUnit::~CGraphicalUnit() = default;

void CGraphicalUnit::SetOctree(bool octree) {
  m_octree = octree;
  if (m_engine == nullptr) return;
  // The node kind is chosen when the node is built.
  m_engine->Remove(this);
  // AddUnit keeps a node it finds, so the old one has to go first, and m_octree must already hold
  // the new value.
  m_engine->Add(this);
}

bool CGraphicalUnit::Write(CArchive& archive) {
  CGraphicalEntity::Write(archive);
  archive.WriteKeyedBool("-OctTree", m_octree);
  return true;
}

bool CGraphicalUnit::Read(CArchive& archive) {
  CGraphicalEntity::Read(archive);
  // Records before this version lack the key and leave the flag unchanged.
  if (archive.IsVersionAtLeast(1002)) {
    archive.Expect("-OctTree");
    archive.Read(m_octree);
  }
  return true;
}
