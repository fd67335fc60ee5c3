/*
 * Keeps its own copy of a body's matrix and converts the library's radians to degrees.
 */
#include "physics/BodyTransform.h"

#include <cstring>

#include "physics/library/Newton.h"

CBodyTransform::CBodyTransform() {
  // Indices 0, 5, 10 and 15 are the diagonal: identity.
  for (int i = 0; i < 16; ++i) m_matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// The source must hold 16 floats.
CBodyTransform::CBodyTransform(const float* matrix) { std::memcpy(m_matrix, matrix, sizeof(m_matrix)); }

CVector3f CBodyTransform::GetRotation() const {
  float angles[3];
  NewtonGetEulerAngle(m_matrix, angles);
  return CVector3f(angles[0] * 57.29578f, angles[1] * 57.29578f, angles[2] * 57.29578f);
}
