#pragma once

#include <string>

#include "core/archive/Serializable.h"
#include "core/Color.h"

// How tooltips look.
class CTooltipInfo : public virtual CSerializable {
 public:
  CTooltipInfo();
  void Reset();
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47TOOLTIPINFO"; }

  // Off until a script or a GUI file's TooltipInfo record asks for
  // tooltips: the default look draws its text in a colour that shows
  // nothing, so a tooltip shown without asking is an empty box.
  bool enabled = false;
  bool background = true;
  CColorValue backColor;
  CColorValue textColor;
};

// One element's tooltip; sized to its text unless a size is given.
class CTooltip : public virtual CSerializable {
 public:
  bool Write(CArchive& archive) override;
  bool Read(CArchive& archive) override;
  const char* GetTypeName() override { return "Q47TOOLTIP"; }

  float width = 0;
  float height = 0;
  std::string label;
  bool sizeGiven = false;
};
