#pragma once

#include <string>

#include "core/ValueTypes.h"

class CEntity;

// How the editor's move, scale and rotate steps follow the camera: x runs
// along the world's horizontal axis nearest the view (positive away from the
// camera), y along the vertical axis, z along the other horizontal axis. Only
// the view direction's x and z count; equal sizes count as a view along z.
CVector3f ManipulationOffset(const CVector3f& viewDirection, float x, float y, float z);

// Adds the offset to the entity's position ("move"), scale ("scale") or
// rotation in degrees ("rotate"); any other mode, compared exactly, changes
// nothing.
void ApplyManipulation(CEntity& entity, const std::string& mode, const CVector3f& offset);
