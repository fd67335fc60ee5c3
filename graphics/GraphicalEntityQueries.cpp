// The geometry queries, named animation, attachment and joint queries of a
// graphical part.
#include <irrlicht.h>

#include "graphics/GraphicalEntity.h"
#include "graphics/GraphicsEngine.h"

using namespace irr;

// Answers the geometry queries with a count of 0 and leaves all output arguments exactly as the
// caller passed them; the animation, attachment and joint calls likewise change nothing. No
// function here reads the part's node or takes the graphics lock, so results are the same with or
// without a device.
int CGraphicalEntity::GetMeshFaces(std::vector<CVector3f>&, CVector3f&, CVector3f&, float, int) { return 0; }

int CGraphicalEntity::GetMeshVertices(std::vector<CVector3f>&, CVector3f&, CVector3f&) { return 0; }

// There is no result to test: both vectors keep whatever the caller put in them, so set them
// beforehand.
void CGraphicalEntity::GetBoundingBox(CVector3f&, CVector3f&) {}

int CGraphicalEntity::getMeshVerticesFromBuffer(scene::IMeshBuffer*, std::vector<CVector3f>&, CVector3f&,
                                                CVector3f&) {
  return 0;
}

int CGraphicalEntity::getMeshFacesFromBuffer(scene::IMeshBuffer*, std::vector<CVector3f>&, CVector3f&, CVector3f&,
                                             float) {
  return 0;
}

void CGraphicalEntity::SetAnimation(const std::string&, bool, int) {}

void CGraphicalEntity::AttachToEntity(CGraphicalEntity*, const std::string&) {}

void CGraphicalEntity::GetJointPosition(const std::string&, CVector3f&) {}

void CGraphicalEntity::GetJointRotation(const std::string&, CVector3f&) {}

void CGraphicalEntity::GetJointScale(const std::string&, CVector3f&) {}

void CGraphicalEntity::GetJointTransformation(const std::string&, CVector3f&, CVector3f&, CVector3f&) {}
