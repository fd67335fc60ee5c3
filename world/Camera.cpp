#include "world/Camera.h"

#include "host/values/Uuid.h"

CCamera::CCamera() : m_id(CUuid().GetText()) {}

CCamera::CCamera(const std::string& id) : m_id(id) {}

void CCamera::NewId() { m_id = CUuid().GetText(); }

void CCamera::Clear() {
  m_name.clear();
  m_position = CVector3f();
  m_rotation = CVector3f();
  m_scale = CVector3f(1, 1, 1);
  m_script.clear();
  m_data.Clear();
}
