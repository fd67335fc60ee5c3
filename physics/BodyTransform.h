#pragma once

#include "core/ValueTypes.h"

// Where a step left a body: the library's matrix (row vectors, translation
// last). The position is read straight from it; the Euler angles cost a few
// arc functions, so they are worked out only when somebody asks for them,
// not for every body in every step.
class CBodyTransform {
 public:
  CBodyTransform();
  explicit CBodyTransform(const float* matrix);

  CVector3f GetPosition() const { return CVector3f(m_matrix[12], m_matrix[13], m_matrix[14]); }
  // Degrees, in the order the library rebuilds the matrix from.
  CVector3f GetRotation() const;
  // The matrix diagonal.
  CVector3f GetDiagonal() const { return CVector3f(m_matrix[0], m_matrix[5], m_matrix[10]); }

 private:
  float m_matrix[16];
};
