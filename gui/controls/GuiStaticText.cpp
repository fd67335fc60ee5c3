/*
 * Draws a block of text in one of two ways: as a single run handed to the font, or as rows taken
 * from a cached list of wrapped lines. The cache is rebuilt whenever text, wrap mode, override
 * font or position changes, and the drawing code rebuilds it once more if the active font has
 * since become another one. The measuring methods read the same cache, so their results match what
 * is drawn. Events go to the parent first, and then a left press or release moves the focus.
 */
#include "gui/controls/GuiStaticText.h"

#include <irrlicht.h>

#include "gui/controls/GuiControlSupport.h"
#include "gui/GuiManager.h"

using namespace irr;
using namespace irr::gui;
using namespace GuiControlSupport;

CGuiStaticText::CGuiStaticText(CGuiManager* manager, const wchar_t* text, bool border, IGUIElement* parent, s32 id,
                               const core::rect<s32>& rectangle, bool background)
    : IGUIStaticText(manager->GetEnvironment(), parent, id, rectangle),
      m_manager(manager),
      m_border(border),
      m_background(background) {
  // A null caption becomes an empty string, so the rest of the class can read Text freely.
  Text = text != nullptr ? text : L"";
  // Only the value reported by getBackgroundColor is seeded here. m_backgroundColourSet stays
  // false, so drawing keeps asking the skin for its current colour until a caller sets one.
  if (IGUISkin* skin = Environment->getSkin()) m_backgroundColour = skin->getColor(EGDC_3D_FACE);
}

CGuiStaticText::~CGuiStaticText() {
  if (m_overrideFont) m_overrideFont->drop();
}

// The element holds its own reference to the override font: the new font is grabbed, the old one
// dropped, and the destructor drops the last. Null removes the override and the skin's font
// applies again. Glyph widths differ between fonts, hence the new line break.
void CGuiStaticText::setOverrideFont(IGUIFont* font) {
  if (font == m_overrideFont) return;
  if (font) font->grab();
  if (m_overrideFont) m_overrideFont->drop();
  m_overrideFont = font;
  BreakText();
}

// The returned font is not grabbed for the caller. The result is null when there is neither an
// override nor a skin, and the callers here check for that.
IGUIFont* CGuiStaticText::getActiveFont() const {
  if (m_overrideFont) return m_overrideFont;
  IGUISkin* skin = Environment->getSkin();
  return skin ? skin->getFont() : nullptr;
}

// Setting a colour also switches the background on, and from then on the skin's face colour is no
// longer used.
void CGuiStaticText::setBackgroundColor(video::SColor color) {
  m_backgroundColour = color;
  m_backgroundColourSet = true;
  m_background = true;
}

void CGuiStaticText::setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical) {
  m_horizontal = horizontal;
  m_vertical = vertical;
}

// Switching wrapping off leaves the old lines in m_lines, because BreakText returns at once; every
// reader therefore checks m_wordWrap before using them.
void CGuiStaticText::setWordWrap(bool enable) {
  m_wordWrap = enable;
  BreakText();
}

void CGuiStaticText::setRightToLeft(bool rtl) {
  if (m_rightToLeft == rtl) return;
  m_rightToLeft = rtl;
  BreakText();
}

void CGuiStaticText::setText(const wchar_t* text) {
  IGUIElement::setText(text);
  BreakText();
}

// The width may have changed with the position, so the lines are broken anew after the base class
// has updated the rectangles.
void CGuiStaticText::updateAbsolutePosition() {
  IGUIElement::updateAbsolutePosition();
  BreakText();
}

// The font must not be null. The kerning height is the extra gap between rows, so a 12 pixel
// letter with a kerning of 2 gives rows 14 pixels apart.
s32 CGuiStaticText::LineHeight(IGUIFont* font) const {
  return static_cast<s32>(font->getDimension(L"A").Height) + font->getKerningHeight();
}

// Three wrapped lines of 14 pixels give 42. An empty wrapped text still counts as one line, since
// BreakText stores at least one when it has a font.
s32 CGuiStaticText::getTextHeight() const {
  IGUIFont* font = getActiveFont();
  if (font == nullptr) return 0;
  const s32 height = LineHeight(font);
  return m_wordWrap ? height * static_cast<s32>(m_lines.size()) : height;
}

// When wrapping, the widest line counts, and it can exceed the element's width if a single word
// does.
s32 CGuiStaticText::getTextWidth() const {
  IGUIFont* font = getActiveFont();
  if (font == nullptr) return 0;
  if (!m_wordWrap) return static_cast<s32>(font->getDimension(Text.c_str()).Width);
  s32 widest = 0;
  for (u32 i = 0; i < m_lines.size(); ++i)
    widest = core::max_(widest, static_cast<s32>(font->getDimension(m_lines[i].c_str()).Width));
  return widest;
}

void CGuiStaticText::BreakText() {
  if (!m_wordWrap) return;
  m_lines.clear();
  IGUIFont* font = getActiveFont();
  // Recorded even when null, so that draw notices when a font becomes available later.
  m_lastBreakFont = font;
  if (font == nullptr) return;
  s32 width = RelativeRect.getWidth();
  if (m_border) {
    // Room is kept on both sides of a border, although draw shifts only the left edge.
    if (IGUISkin* skin = Environment->getSkin()) width -= 2 * skin->getSize(EGDS_TEXT_DISTANCE_X);
  }
  // Words go onto a line while the line still fits; a word wider than the
  // whole width stands alone on its line. Line breaks in the text end lines.
  core::stringw line, word, spaces;
  auto fits = [&](const core::stringw& candidate) {
    return static_cast<s32>(font->getDimension(candidate.c_str()).Width) <= width;
  };
  // Joins the pending word to the line, or starts a new line with it. With room for seven equally
  // wide letters, "one two three" first grows to "one two"; adding "three" would need thirteen, so
  // "one two" is stored and "three" opens the next line. The spaces at the break are dropped.
  auto flushWord = [&]() {
    if (word.size() == 0) return;
    core::stringw joined = line;
    joined += spaces;
    joined += word;
    if (line.size() == 0 || fits(joined)) {
      line = joined;
    } else {
      m_lines.push_back(line);
      line = word;
    }
    word = L"";
    spaces = L"";
  };
  for (u32 i = 0; i < Text.size(); ++i) {
    wchar_t c = Text[i];
    bool lineBreak = false;
    if (c == L'\r') {
      lineBreak = true;
      // A carriage return followed by a line feed counts as one break, not two.
      if (i + 1 < Text.size() && Text[i + 1] == L'\n') ++i;
    } else if (c == L'\n') {
      lineBreak = true;
    }
    if (lineBreak) {
      flushWord();
      m_lines.push_back(line);
      line = L"";
      spaces = L"";
    } else if (c == L' ' || c == L'\t') {
      flushWord();
      // Spaces wait here until another word follows, so leading and trailing ones never reach a
      // stored line.
      if (line.size() != 0) spaces.append(c);
    } else {
      word.append(c);
    }
  }
  flushWord();
  // The last line is stored even when empty: "a" followed by a line feed gives two lines, "a" and
  // an empty one.
  m_lines.push_back(line);
}

void CGuiStaticText::draw() {
  if (!IsVisible) return;
  IGUISkin* skin = Environment->getSkin();
  video::IVideoDriver* driver = Environment->getVideoDriver();
  if (skin == nullptr) return;
  core::rect<s32> frame = AbsoluteRect;
  if (m_background && driver != nullptr) {
    const video::SColor colour = m_backgroundColourSet ? m_backgroundColour : skin->getColor(EGDC_3D_FACE);
    driver->draw2DRectangle(colour, frame, &AbsoluteClippingRect);
  }
  if (m_border) {
    skin->draw3DSunkenPane(this, 0, true, false, frame, &AbsoluteClippingRect);
    frame.UpperLeftCorner.X += skin->getSize(EGDS_TEXT_DISTANCE_X);
  }
  IGUIFont* font = getActiveFont();
  if (Text.size() != 0 && font != nullptr) {
    const video::SColor colour =
        m_overrideColourEnabled ? m_overrideColour : skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT);
    // A null clip rectangle lets the text run beyond the element.
    const core::rect<s32>* clip = m_restrained ? &AbsoluteClippingRect : nullptr;
    if (!m_wordWrap) {
      if (m_vertical == EGUIA_LOWERRIGHT) frame.UpperLeftCorner.Y = frame.LowerRightCorner.Y - LineHeight(font);
      if (m_horizontal == EGUIA_LOWERRIGHT)
        frame.UpperLeftCorner.X = frame.LowerRightCorner.X - static_cast<s32>(font->getDimension(Text.c_str()).Width);
      font->draw(Text, frame, colour, m_horizontal == EGUIA_CENTER, m_vertical == EGUIA_CENTER, clip);
    } else {
      // With no override the font comes from the skin, which can change without any setter here
      // being called; lines measured with the old font would no longer fit.
      if (font != m_lastBreakFont) BreakText();
      const s32 height = LineHeight(font);
      const s32 total = height * static_cast<s32>(m_lines.size());
      core::rect<s32> row = frame;
      // The block is placed as a whole: three rows of 14 pixels around a centre at 100 start at
      // 100 - 21 = 79. Rows are then drawn without vertical centring of their own.
      if (m_vertical == EGUIA_CENTER) row.UpperLeftCorner.Y = row.getCenter().Y - total / 2;
      else if (m_vertical == EGUIA_LOWERRIGHT) row.UpperLeftCorner.Y = row.LowerRightCorner.Y - total;
      row.LowerRightCorner.Y = row.UpperLeftCorner.Y + height;
      for (u32 i = 0; i < m_lines.size(); ++i) {
        if (m_horizontal == EGUIA_LOWERRIGHT)
          row.UpperLeftCorner.X =
              frame.LowerRightCorner.X - static_cast<s32>(font->getDimension(m_lines[i].c_str()).Width);
        font->draw(m_lines[i], row, colour, m_horizontal == EGUIA_CENTER, false, clip);
        row.UpperLeftCorner.Y += height;
        row.LowerRightCorner.Y += height;
      }
    }
  }
  IGUIElement::draw();
}

// The parent's answer is ignored: whatever it returns, the event counts as handled here, except
// for this element's own focus events.
bool CGuiStaticText::OnEvent(const SEvent& event) {
  CHold hold(this);
  if (Parent != nullptr) Parent->OnEvent(event);
  // The environment asks an element whether it takes or gives up the focus,
  // and an answer of true refuses: the text must not refuse either.
  if (event.EventType == EET_GUI_EVENT && event.GUIEvent.Caller == this &&
      (event.GUIEvent.EventType == EGET_ELEMENT_FOCUSED || event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST))
    return false;
  if (event.EventType == EET_MOUSE_INPUT_EVENT) {
    if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) Focus(m_manager, this, true, true);
    else if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) Focus(m_manager, this, false, false);
  }
  return true;
}
