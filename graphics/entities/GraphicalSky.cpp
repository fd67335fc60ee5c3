/*
 * Keeps six texture names by face index and stores them as one keyed line per face, without the
 * base class's record. AddSky reads the names only while it builds the node, so a later
 * SetFaceName leaves an existing sky box as it is.
 */
#include "graphics/entities/GraphicalSky.h"

#include "core/archive/Archive.h"

namespace {

// Indexed by Face, so the order must follow the enum.
const char* const kFaceKeys[CGraphicalSky::FaceCount] = {"-Front", "-Back", "-Left", "-Right", "-Top", "-Bottom"};

}  // namespace

CGraphicalSky::CGraphicalSky() = default;

CGraphicalSky::~CGraphicalSky() = default;

void CGraphicalSky::Reset() {
  for (std::string& face : m_faces) face.clear();
}

const std::string& CGraphicalSky::GetFaceName(int face) const {
  // Static, because the returned reference must outlive the call.
  static const std::string none;
  return face >= 0 && face < FaceCount ? m_faces[face] : none;
}

void CGraphicalSky::SetFaceName(int face, const std::string& name) {
  if (face >= 0 && face < FaceCount) m_faces[face] = name;
}

bool CGraphicalSky::Write(CArchive& archive) {
  for (int face = 0; face < FaceCount; ++face) {
    archive.Write(std::string(kFaceKeys[face]));
    archive.WriteSpaces(1);
    archive.Write(m_faces[face]);
    archive.NewLine(0);
  }
  return true;
}

bool CGraphicalSky::Read(CArchive& archive) {
  for (int face = 0; face < FaceCount; ++face) {
    archive.Expect(kFaceKeys[face]);
    archive.Read(m_faces[face]);
  }
  return true;
}
