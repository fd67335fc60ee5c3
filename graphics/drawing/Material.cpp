#include "graphics/drawing/Material.h"

#include "core/Q47Error.h"
#include "core/archive/Archive.h"

namespace {

// A value that does not read (not a number, or the file cut short) is an
// error rather than a silent 0, and the archive's own read error, as a
// missing key is: a load names the file and the line of what it refuses.
// What stands there instead is the next token of a text file; a binary one
// fails a number only where it ends.
[[noreturn]] void ValueNotRead(CArchive& archive, const char* expected, const std::string& key) {
  const int line = archive.GetLine();
  std::string received;
  try {
    received = archive.ReadString();
  } catch (const CQ47Error&) {
  }
  throw CQ47Error("Error reading:%s, Line: %i, Expected:%s after %s, Received:%s", archive.GetFileName().c_str(),
                  line, expected, key.c_str(), received.c_str());
}

template <class T>
void ReadKeyedNumber(CArchive& archive, const std::string& key, T& value) {
  archive.Expect(key);
  if (!archive.Read(value)) ValueNotRead(archive, "a number", key);
}

// The colour's key and four channels.
void ReadColor(CArchive& archive, CColorValue& color) {
  archive.Expect(color.m_key);
  float channels[4];
  for (float& channel : channels)
    if (!archive.Read(channel)) ValueNotRead(archive, "four numbers", color.m_key);
  color.Set(channels[0], channels[1], channels[2], channels[3]);
}

}  // namespace

CMaterial::CMaterial()
    : m_textureNames{CText("-Texture0"), CText("-Texture1")},
      m_ambient(0, 0, 0, 0, "-Ambient"),
      m_diffuse(1, 1, 1, 0, "-Diffuse"),
      m_emissive(0, 0, 0, 0, "-Emissive"),
      m_specular(0, 0, 0, 0, "-Specular") {}

bool CMaterial::IsNew() const {
  static const CMaterial fresh;
  auto same = [](const CColor& a, const CColor& b) {
    return a.GetR() == b.GetR() && a.GetG() == b.GetG() && a.GetB() == b.GetB() && a.GetA() == b.GetA();
  };
  return m_textureNames[0].m_value.empty() && m_textureNames[1].m_value.empty() &&
         same(m_ambient, fresh.m_ambient) && same(m_diffuse, fresh.m_diffuse) &&
         same(m_emissive, fresh.m_emissive) && same(m_specular, fresh.m_specular) &&
         m_shininess == fresh.m_shininess && m_type == fresh.m_type && m_typeParam == fresh.m_typeParam;
}

bool CMaterial::Write(CArchive& archive) {
  bool ok = archive.Write("Material{") && archive.NewLine(1);
  ok = ok && archive.Write("-Type") && archive.WriteSpaces(1) && archive.Write(m_type) && archive.NewLine(0);
  for (CText& name : m_textureNames) ok = ok && name.Write(archive);
  for (CColorValue* color : {&m_ambient, &m_diffuse, &m_emissive, &m_specular}) ok = ok && color->Write(archive);
  ok = ok && archive.WriteKeyedFloat("-Shininess", m_shininess);
  ok = ok && archive.WriteKeyedFloat("-Param", m_typeParam);
  return ok && archive.NewLine(-1) && archive.Write("}") && archive.NewLine(0);
}

bool CMaterial::Read(CArchive& archive) {
  if (archive.ReadString() != "Material{") return false;
  ReadKeyedNumber(archive, "-Type", m_type);
  for (CText& name : m_textureNames)
    if (!name.Read(archive)) ValueNotRead(archive, "a name", name.m_key);
  for (CColorValue* color : {&m_ambient, &m_diffuse, &m_emissive, &m_specular}) ReadColor(archive, *color);
  ReadKeyedNumber(archive, "-Shininess", m_shininess);
  if (archive.IsVersionAtLeast(1006)) ReadKeyedNumber(archive, "-Param", m_typeParam);
  archive.Expect("}");
  return true;
}

CMaterials::CMaterials() : m_materials(1) {}

CMaterials::~CMaterials() = default;

bool CMaterials::Write(CArchive& archive) {
  bool ok = archive.NewLine(0) && archive.Write("Materials{") && archive.NewLine(1);
  // A read gives each record the next index, so every material up to the
  // last in use is written, in use or not, and comes back on its own index;
  // those after it are left out. Material 0 goes whatever its type unless it
  // is a new material's, which a read gives back anyway: a light's colours
  // and a marker's texture are read from it, in use or not.
  size_t count = 0;
  for (size_t i = 0; i < m_materials.size(); ++i)
    if (m_materials[i].m_type != -1 || (i == 0 && !m_materials[i].IsNew())) count = i + 1;
  for (size_t i = 0; i < count; ++i) ok = ok && m_materials[i].Write(archive);
  return ok && archive.NewLine(-1) && archive.Write("}") && archive.NewLine(0);
}

bool CMaterials::Read(CArchive& archive) {
  archive.Expect("Materials{");
  std::vector<CMaterial> materials;
  // One work record, not reset between materials: a field an older record
  // lacks keeps the previous material's value.
  CMaterial work;
  while (work.Read(archive)) materials.push_back(work);
  if (materials.empty()) materials.emplace_back();
  m_materials.swap(materials);
  return true;
}

CMaterial& CMaterials::operator[](int index) {
  if (index < 0 || index >= size()) throw CQ47Error("[CMaterials::operator[]]Invalid material index:%i", index);
  return m_materials[static_cast<size_t>(index)];
}

void CMaterials::resize(int count) { m_materials.resize(static_cast<size_t>(count < 1 ? 1 : count)); }
