// Feeds arbitrary bytes to the archive readers: the first byte chooses how
// the rest, stored as a file, is read. Every outcome but a CQ47Error or a
// failed read is a fault.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "graphics/drawing/Material.h"
#include "core/archive/AutoArchive.h"
#include "core/archive/BinaryArchive.h"
#include "core/Color.h"
#include "core/DataBag.h"
#include "core/Q47Error.h"
#include "core/archive/TextArchive.h"
#include "core/Uuid.h"
#include "core/ValueTypes.h"
#include "tests/fuzz/FuzzScratchFile.h"

namespace {
// The archives read files: each input is stored in one scratch file, removed at exit.
const std::string& InputPath() {
  static const CFuzzScratchFile file("archive_fuzz");
  return file.path;
}

// Every typed read in turn, until the file ends.
void ReadEverything(CArchive& archive) {
  for (int round = 0; round < 64 && archive.IsOpen(); ++round) {
    std::string s;
    double d;
    float f;
    int i;
    unsigned int ui;
    long l;
    unsigned long ul;
    short sh;
    unsigned short us;
    char c;
    unsigned char uc;
    bool b;
    try {
      archive.Read(s);
      archive.TryExpect("Data{");
      archive.Read(d);
      archive.Read(f);
      archive.Read(i);
      archive.Read(ui);
      archive.Read(l);
      archive.Read(ul);
      archive.Read(sh);
      archive.Read(us);
      archive.Read(c);
      archive.Read(uc);
      archive.Read(b);
    } catch (const CQ47Error&) {
      // Typed binary reads throw on a value of another type; skip on.
      if (!archive.IsOpen()) return;
      std::string skipped;
      try {
        archive.Read(skipped);
      } catch (const CQ47Error&) {
        return;
      }
    }
  }
}

void ReadRecords(CArchive& archive) {
  CUuid id;
  CColorValue color(0, 0, 0, 0, "-Color");
  CVectorValue vector("-Position");
  CDataBag bag;
  id.Read(archive);
  color.Read(archive);
  vector.ReadValue(archive);
  bag.Read(archive);
  CMaterials materials;
  materials.Read(archive);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FILE* file = fopen(InputPath().c_str(), "wb");
  if (!file) return 0;
  fwrite(data + 1, 1, size - 1, file);
  fclose(file);

  try {
    switch (data[0] % 4) {
      case 0: {
        CDataBag bag;
        CAutoArchive archive(InputPath(), false, bag.GetTypeName(), bag.GetMinimumVersion(), nullptr);
        bag.Read(archive);
        break;
      }
      case 1: {
        CTextArchive archive(InputPath(), false, "", 0, nullptr);
        ReadEverything(archive);
        break;
      }
      case 2: {
        CBinaryArchive archive(InputPath(), false, "", 0, nullptr);
        ReadEverything(archive);
        break;
      }
      default: {
        CAutoArchive archive(InputPath(), false, "", 0, nullptr);
        ReadRecords(archive);
        break;
      }
    }
  } catch (const CQ47Error&) {
  }
  return 0;
}
