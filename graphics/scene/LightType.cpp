/*
 * Turns a light's type into its name and back, and stores that name in an archive, where reading
 * expects the same tag that writing puts first.
 */
#include "graphics/scene/LightType.h"

#include "core/archive/Archive.h"

std::string CLightType::ToString() const {
  switch (m_type) {
    case Point:
      return "point";
    case Spot:
      return "spot";
    case Directional:
      return "directional";
    default:
      return "null";
  }
}

void CLightType::FromString(const std::string& name) {
  if (name == "directional")
    m_type = Directional;
  else if (name == "point")
    m_type = Point;
  else if (name == "spot")
    m_type = Spot;
  else
    m_type = None;
}

bool CLightType::Write(CArchive& archive) {
  archive.Write(std::string("-Type"));
  archive.WriteSpaces(1);
  archive.Write(ToString());
  archive.NewLine(0);
  return true;
}

bool CLightType::Read(CArchive& archive) {
  archive.Expect("-Type");
  // A type such as 7 is written as "null" and so comes back as 0.
  FromString(archive.ReadString());
  return true;
}
