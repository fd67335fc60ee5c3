/*
 * Holds how tooltips look and what one element's tooltip says, and saves and loads both as keyed
 * records. Each Read takes the keys in the order its Write puts them out, so the two must change
 * together.
 */
#include "gui/manager/Tooltip.h"

#include "core/archive/Archive.h"

CTooltipInfo::CTooltipInfo() : backColor(0.6f, 0.6f, 0.4f, 0.8f, "-BackColor"), textColor(0, 0, 0, 0, "-TextColor") {}

void CTooltipInfo::Reset() {
  enabled = false;
  background = true;
  backColor = CColor(0.6f, 0.6f, 0.4f, 0.8f);
  textColor = CColor(0, 0, 0, 0);
}

bool CTooltipInfo::Write(CArchive& archive) {
  archive.WriteKeyedBool("-Background", background);
  backColor.Write(archive);
  textColor.Write(archive);
  return true;
}

bool CTooltipInfo::Read(CArchive& archive) {
  // The flag is not part of the record: reading one is itself what turns tooltips on.
  enabled = true;
  archive.Expect("-Background");
  archive.Read(background);
  backColor.Read(archive);
  textColor.Read(archive);
  return true;
}

bool CTooltip::Write(CArchive& archive) {
  archive.Write("-Label");
  archive.WriteSpaces(1);
  archive.Write(label);
  archive.NewLine(0);
  if (sizeGiven) {
    archive.Write("-Size");
    archive.WriteSpaces(1);
    archive.Write(width);
    archive.WriteSpaces(1);
    archive.Write(height);
    archive.NewLine(0);
  }
  return true;
}

bool CTooltip::Read(CArchive& archive) {
  archive.Expect("-Label");
  archive.Read(label);
  // The size is optional: without its key, width and height keep their old values and sizeGiven
  // becomes false.
  sizeGiven = archive.TryExpect("-Size");
  if (sizeGiven) {
    archive.Read(width);
    archive.Read(height);
  }
  return true;
}
