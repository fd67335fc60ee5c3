#pragma once

#include "core/ValueTypes.h"

// Orientations, segments and boxes in the 3D engine's conventions: angles in
// degrees, rotations turned as its scene nodes turn (RotationMatrix), boxes
// and segments with its rules for edges, all in float as it works them, so
// that what scripts compute agrees with what the scene shows. Pure arithmetic
// on values: any thread, no lock, no device.

// The rotation that turns +Z to point from b towards a: pitch and yaw in
// [0, 360), roll 0.
CVector3f GetLookAtRotations(const CVector3f& a, const CVector3f& b);

// The pitch and yaw, in [0, 360), that turn +Z along v.
CVector3f GetHorizontalAngle(const CVector3f& v);

// The direction a rotation faces: +Z turned by it.
CVector3f GetOrientation(const CVector3f& rotation);

// The point turned about the pivot: its direction from the pivot turned by
// the rotation, at the same distance.
CVector3f RotateVector(const CVector3f& point, const CVector3f& pivot, const CVector3f& rotation);

// The point of the segment nearest to the point; a segment of no length is
// its start.
CVector3f LineClosestPoint(const CVector3f& start, const CVector3f& end, const CVector3f& point);

// Boxes by their two corners, which need not be in order. Growing takes in
// a point per axis where it lies beyond a corner.
void BoxExtendPoint(CVector3f& min, CVector3f& max, const CVector3f& point);
// Takes in the other box's maximum, then its minimum.
void BoxExtendBox(CVector3f& min, CVector3f& max, const CVector3f& otherMin, const CVector3f& otherMax);
CVector3f BoxGetCentre(const CVector3f& min, const CVector3f& max);
CVector3f BoxGetExtents(const CVector3f& min, const CVector3f& max);
// Edges count as inside.
bool BoxIntersectsBox(const CVector3f& min1, const CVector3f& max1, const CVector3f& min2, const CVector3f& max2);
bool BoxPointInside(const CVector3f& min, const CVector3f& max, const CVector3f& point);
// Whether the segment meets the box, tested on the box's and the segment's
// separating axes.
bool BoxIntersectsLine(const CVector3f& min, const CVector3f& max, const CVector3f& start, const CVector3f& end);
