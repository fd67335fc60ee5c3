#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GraphicsTestSupport.h"
#include "graphics/drawing/Material.h"
#include "core/Q47Error.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/archive/TextArchive.h"

namespace {

std::string PathOf(const std::string& name) { return GraphicsTest::ScratchPath(name); }

std::string Save(CMaterials& materials, const std::string& name) {
  const std::string path = PathOf(name);
  {
    CTextArchive archive(path, true, "Q47MATERIALS", 1010, nullptr);
    EXPECT_TRUE(materials.Write(archive));
  }
  return TestSupport::ReadFile(path);
}

// Reads a "Materials{" record written by hand, after a header of `version`.
void Load(CMaterials& materials, const std::string& record, int version = 1010) {
  const std::string path = PathOf("materials_in.txt");
  std::ofstream(path) << "Q47MATERIALS\nVersion{\n-Version " << version << "\n}\n" << record;
  CTextArchive archive(path, false, "Q47MATERIALS", 1, nullptr);
  EXPECT_TRUE(materials.Read(archive));
}

using GraphicsTest::ErrorOf;

// Writes the list alone in a text or a binary archive at `path`.
bool WriteIn(bool text, CMaterials& materials, const std::string& path) {
  std::unique_ptr<CArchive> archive;
  if (text)
    archive = std::make_unique<CTextArchive>(path, true, "Q47MATERIALS", 1010, nullptr);
  else
    archive = std::make_unique<CBinaryArchive>(path, true, "Q47MATERIALS", 1010, nullptr);
  return materials.Write(*archive);
}

// Reads what WriteIn wrote, in either form.
bool ReadBack(CMaterials& materials, const std::string& path) {
  CAutoArchive archive(path, false, "Q47MATERIALS", 1, nullptr);
  return materials.Read(archive);
}

void ExpectDefault(CMaterial& material) {
  EXPECT_EQ(-1, material.m_type);
  EXPECT_EQ("", material.m_textureNames[0].m_value);
  EXPECT_EQ("", material.m_textureNames[1].m_value);
  EXPECT_EQ("0.00 0.00 0.00 0.00", material.m_ambient.ToString());
  EXPECT_EQ("1.00 1.00 1.00 0.00", material.m_diffuse.ToString());
  EXPECT_EQ("0.00 0.00 0.00 0.00", material.m_emissive.ToString());
  EXPECT_EQ("0.00 0.00 0.00 0.00", material.m_specular.ToString());
  EXPECT_EQ(20.0f, material.m_shininess);
  EXPECT_EQ(0.5f, material.m_typeParam);
}

}  // namespace

TEST(Materials, ANewListHoldsOneDefaultMaterialAndSavesNothing) {
  CMaterials materials;
  ASSERT_EQ(1, materials.size());
  ExpectDefault(materials[0]);
  const std::string text = Save(materials, "unused.txt");
  EXPECT_NE(std::string::npos, text.find("Materials{\n\t\n}")) << text;
  CMaterials loaded;
  loaded.resize(3);
  Load(loaded, text.substr(text.find("Materials{")));
  ASSERT_EQ(1, loaded.size());
  ExpectDefault(loaded[0]);
}

// Each material comes back on its own index, in text and in binary: one not
// in use before the last in use holds its place in the record, while those
// after it are left out. Nothing but the record's order says the index, so a
// file an older build wrote reads as before.
TEST(Materials, MaterialsRoundTripOnTheirOwnIndices) {
  struct Case {
    const char* what;
    int count;
    std::vector<int> used;  // the indices given a type
    int saved;              // records written
  };
  const Case cases[] = {
      {"only the last of three", 3, {2}, 3},
      {"the first and the third", 3, {0, 2}, 3},
      {"the second of five", 5, {1}, 2},
      {"all three", 3, {0, 1, 2}, 3},
      {"none", 3, {}, 0},
  };
  for (const bool text : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (text ? " in text" : " in binary"));
      CMaterials materials;
      materials.resize(c.count);
      for (const int i : c.used) {
        CMaterial& used = materials[i];
        used.m_type = 5 + i;
        used.m_textureNames[1].m_value = "stone wall " + std::to_string(i) + ".png";
        used.m_specular.Set(0.25f, 0.5f, 0.75f, 1);
        used.m_diffuse.Set(0.25f * i, 0, 1, 1);
        used.m_shininess = 3.5f + i;
        used.m_typeParam = 0.125f;
      }
      const std::string path = PathOf("used.dat");
      ASSERT_TRUE(WriteIn(text, materials, path));
      if (text) {
        const std::string written = TestSupport::ReadFile(path);
        EXPECT_EQ(c.saved, static_cast<int>(std::count_if(written.begin(), written.end(), [](char ch) {
                    return ch == '{';
                  })) - 2) << written;  // less the header's "Version{" and the list's own
      }
      CMaterials loaded;
      ASSERT_TRUE(ReadBack(loaded, path));
      ASSERT_EQ(std::max(c.saved, 1), loaded.size());
      for (int i = 0; i < loaded.size(); ++i) {
        SCOPED_TRACE(i);
        if (std::find(c.used.begin(), c.used.end(), i) == c.used.end()) {
          ExpectDefault(loaded[i]);
          continue;
        }
        EXPECT_EQ(5 + i, loaded[i].m_type);
        EXPECT_EQ("", loaded[i].m_textureNames[0].m_value);
        EXPECT_EQ("stone wall " + std::to_string(i) + ".png", loaded[i].m_textureNames[1].m_value);
        EXPECT_EQ("0.25 0.50 0.75 1.00", loaded[i].m_specular.ToString());
        EXPECT_EQ(materials[i].m_diffuse.ToString(), loaded[i].m_diffuse.ToString());
        EXPECT_EQ(3.5f + i, loaded[i].m_shininess);
        EXPECT_EQ(0.125f, loaded[i].m_typeParam);
      }
    }
  }
}

// Material 0 carries values whatever its type (a light's colours, a marker's
// texture): changed, it is saved, in text and in binary, and reads back in
// its place; material 1, not in use either, keeps its place (and values)
// before material 2, which is in use.
TEST(Materials, AChangedFirstMaterialIsSavedWhateverItsType) {
  struct Case {
    const char* what;
    void (*change)(CMaterial&);
    std::string (*read)(CMaterial&);
    const char* expected;
  };
  const Case cases[] = {
      {"texture 0", [](CMaterial& m) { m.m_textureNames[0].m_value = "marker.png"; },
       [](CMaterial& m) { return m.m_textureNames[0].m_value; }, "marker.png"},
      {"texture 1", [](CMaterial& m) { m.m_textureNames[1].m_value = "b.png"; },
       [](CMaterial& m) { return m.m_textureNames[1].m_value; }, "b.png"},
      {"ambient", [](CMaterial& m) { m.m_ambient = CColor(0.5f, 0, 0, 1); },
       [](CMaterial& m) { return m.m_ambient.ToString(); }, "0.50 0.00 0.00 1.00"},
      {"diffuse", [](CMaterial& m) { m.m_diffuse = CColor(1, 0, 0, 1); },
       [](CMaterial& m) { return m.m_diffuse.ToString(); }, "1.00 0.00 0.00 1.00"},
      {"emissive", [](CMaterial& m) { m.m_emissive = CColor(0, 0.25f, 0, 0); },
       [](CMaterial& m) { return m.m_emissive.ToString(); }, "0.00 0.25 0.00 0.00"},
      {"specular", [](CMaterial& m) { m.m_specular = CColor(0, 0, 1, 0); },
       [](CMaterial& m) { return m.m_specular.ToString(); }, "0.00 0.00 1.00 0.00"},
      {"shininess", [](CMaterial& m) { m.m_shininess = 3; },
       [](CMaterial& m) { return std::to_string(m.m_shininess); }, "3.000000"},
      {"parameter", [](CMaterial& m) { m.m_typeParam = 0.25f; },
       [](CMaterial& m) { return std::to_string(m.m_typeParam); }, "0.250000"},
  };
  for (const bool text : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (text ? " in text" : " in binary"));
      CMaterials materials;
      materials.resize(3);
      c.change(materials[0]);
      c.change(materials[1]);
      materials[2].m_type = 5;
      const std::string path = PathOf("first.dat");
      ASSERT_TRUE(WriteIn(text, materials, path));
      CMaterials loaded;
      ASSERT_TRUE(ReadBack(loaded, path));
      ASSERT_EQ(3, loaded.size());
      for (int i : {0, 1}) {
        EXPECT_EQ(-1, loaded[i].m_type);
        EXPECT_EQ(c.expected, c.read(loaded[i]));
      }
      EXPECT_EQ(5, loaded[2].m_type);
    }
  }
}

TEST(Materials, OlderRecordsHaveNoParameter) {
  const std::string material =
      "Material{ -Type 2 -Texture0 a -Texture1 b -Ambient 0 0 0 0 -Diffuse 1 1 1 1 -Emissive 0 0 0 0 "
      "-Specular 0 0 0 0 -Shininess 7 }\n";
  CMaterials loaded;
  Load(loaded, "Materials{\n" + material + material + "}\n", 1005);
  ASSERT_EQ(2, loaded.size());
  EXPECT_EQ(0.5f, loaded[1].m_typeParam);
  EXPECT_EQ(7.0f, loaded[1].m_shininess);
}

// A record that does not read, cut short or with a value that is no number,
// fails with the archive's read error naming the file and the line, as a
// missing key does: a load says the same of every malformed file.
TEST(Materials, BadRecordsGiveTheArchivesReadError) {
  const std::string head = "Materials{ Material{ -Type 1 -Texture0 a -Texture1 b ";
  const std::string colours = "-Ambient 0 0 0 0 -Diffuse 1 1 1 1 -Emissive 0 0 0 0 -Specular 0 0 0 0 ";
  struct Case {
    std::string record;
    const char* error;
  };
  const Case cases[] = {
      {"Material{ -Type 1 }", "Expected:Materials{, Received:Material{"},
      {"Materials{ Material{ -Type x", "Expected:a number after -Type, Received:x"},
      {"Materials{ Material{ -Type", "Expected:a number after -Type, Received:"},
      {"Materials{ Material{ -Type 1 -Texture0", "Expected:a name after -Texture0, Received:"},
      {head + "-Ambient 0 0 red 0", "Expected:four numbers after -Ambient, Received:red"},
      {head + "-Ambient 0 0 0 0 -Diffuse 1 1", "Expected:four numbers after -Diffuse, Received:"},
      {head + colours + "-Shininess shiny", "Expected:a number after -Shininess, Received:shiny"},
      {head + colours + "-Shininess 7 -Param", "Expected:a number after -Param, Received:"},
      {head + colours + "-Shininess 7 -Param 1", "Expected:}, Received:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    CMaterials loaded;
    const std::string error = ErrorOf([&] { Load(loaded, c.record); });
    EXPECT_EQ(0u, error.find("Error reading:" + PathOf("materials_in.txt") + ", Line: 5, ")) << error;
    const std::string tail = c.error;
    EXPECT_EQ(tail, error.substr(error.size() - std::min(error.size(), tail.size())));
  }
}

// The same in binary: a material cut anywhere is the archive's read error.
// The list ends at whatever token follows its last material, so the record
// is followed by another, as in an entity's.
TEST(Materials, ABinaryRecordCutShortGivesTheArchivesReadError) {
  CMaterials materials;
  materials[0].m_type = 1;
  materials[0].m_diffuse = CColor(1, 0, 0, 1);
  const std::string path = PathOf("materials.bin");
  {
    CBinaryArchive archive(path, true, "Q47MATERIALS", 1010, nullptr);
    ASSERT_TRUE(materials.Write(archive));
    ASSERT_TRUE(archive.Write("-Model"));
  }
  const std::string whole = TestSupport::ReadFile(path);
  for (size_t length = 0; length < whole.size(); ++length) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, length);
    const std::string error = ErrorOf([&] {
      CBinaryArchive archive(path, false, "Q47MATERIALS", 1, nullptr);
      CMaterials loaded;
      loaded.Read(archive);
      archive.Expect("-Model");
    });
    EXPECT_EQ(0u, error.find("Error reading:" + path)) << length << " of " << whole.size() << ": " << error;
  }
}

TEST(Materials, IndexingAndResizing) {
  CMaterials materials;
  materials[0].m_type = 4;
  materials.resize(3);
  EXPECT_EQ(4, materials[0].m_type);
  EXPECT_EQ(-1, materials[2].m_type);
  EXPECT_EQ("[CMaterials::operator[]]Invalid material index:-1", ErrorOf([&] { materials[-1]; }));
  EXPECT_EQ("[CMaterials::operator[]]Invalid material index:3", ErrorOf([&] { materials[3]; }));
  materials.resize(0);
  ASSERT_EQ(1, materials.size());
  EXPECT_EQ(4, materials[0].m_type);
}

TEST(Materials, AFailedWriteIsReported) {
  CMaterials materials;
  materials[0].m_type = 1;
  CTextArchive nowhere("", true, "Q47MATERIALS", 1010, nullptr);
  EXPECT_FALSE(materials.Write(nowhere));
  EXPECT_FALSE(materials[0].Write(nowhere));
}
