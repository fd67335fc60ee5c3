#pragma once

#include "graphics/entities/GraphicalEntity.h"

// The graphical part of a camera: clipping distances, the field of view as a
// divisor of pi (2.5 gives 72 degrees), the point looked at, the up vector, an
// offset from the entity position to the node and the name of the controller
// type the world drives it with. The moves take an amount and a factor (the
// controllers' speed and the tick's seconds) and move the look-at point with
// the camera. Drawn as wireframe in edit mode.
//
// A view without direction (look-at on the position, or along the up vector)
// has a zero direction and left vector, so moves along them do nothing; a
// divisor of 0 or less is kept but never given to the node.
class CGraphicalCamera : public CGraphicalEntity {
 public:
  CGraphicalCamera();
  CGraphicalCamera(const CGraphicalCamera& other) = default;
  CGraphicalCamera& operator=(const CGraphicalCamera& other) = default;
  ~CGraphicalCamera() override;

  uint32_t GetTypeId() const override { return CEntityType::Camera; }
  const char* GetTypeName() override { return "Q47CAMERA"; }
  void Reset() override;
  bool UpdateNode() override;
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;

  // Places the node at the entity position plus the offset.
  void SetPosition(const CVector3f& position) override;
  void UpdatePosition(const CVector3f& position) { CGraphicalCamera::SetPosition(position); }

  // Unit vectors of the view and of view × up; zero when undefined.
  CVector3f GetDirection() const;
  CVector3f GetLeft() const;
  void Activate();

  void SetFOV(float divisor);
  float GetFOV() const { return m_fov; }
  void SetLookAt(const CVector3f& point);
  CVector3f GetLookAt() const { return CVector3f(m_lookAt.x, m_lookAt.y, m_lookAt.z); }
  void SetNearClip(float distance);
  float GetNearClip() const { return m_near; }
  void SetFarClip(float distance);
  float GetFarClip() const { return m_far; }
  void SetUpVector(const CVector3f& up);
  CVector3f GetUpVector() const { return CVector3f(m_up.x, m_up.y, m_up.z); }
  void SetOffset(const CVector3f& offset);
  CVector3f GetOffset() const { return CVector3f(m_offset.x, m_offset.y, m_offset.z); }
  void SetCameraType(const std::string& type) { m_type.m_value = type; }
  const std::string& GetCameraType() const { return m_type.m_value; }

  void Zoom(float amount, float factor);
  void MoveForward(float amount, float factor);
  // A positive amount moves to the left.
  void Strafe(float amount, float factor);
  // Along the stored up vector, not normalised.
  void MoveUp(float amount, float factor);
  void Yaw(float amount, float factor);
  void Pitch(float amount, float factor);

  // The node's field of view in radians for a divisor, or 0 when the divisor
  // gives none.
  static float FieldOfView(float divisor);

 private:
  void MoveEntityTo(const CVector3f& position);

  CText m_type{"-Type"};
  float m_near = 1.0f;
  float m_far = 2000.0f;
  float m_fov = 2.5f;
  CVectorValue m_lookAt{"-LookAt", 0, 0, 0};
  CVectorValue m_up{"-Up", 0, 1, 0};
  CVectorValue m_offset{"-Offset", 0, 0, 0};
};
