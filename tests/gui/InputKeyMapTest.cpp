#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventPublisher.h"
#include "gui/input/InputKeyMap.h"
#include "core/Q47Error.h"
#include "support/TempDirectoryTest.h"

namespace {

void Press(int code, bool pressed, bool shift = false, bool control = false) {
  CKeyEvent event;
  event.keyCode = code;
  event.pressed = pressed;
  event.shift = shift;
  event.control = control;
  CEventPublisher<CKeyEvent>::Publish(event, true);
}

// The bindings of one action as saved text, for compact comparisons.
std::string Saved(CInputKeyMap& map, const std::string& action) {
  std::string text;
  for (int i = 0; i < map.GetOrCreateKeyCount(action); ++i) text += CInputKeyMap::FormatEntry(map.GetKeyCode(action, i)) + "|";
  return text;
}

}  // namespace

// W, shift+W and the shift key itself on three actions: which are on after
// each key event, and which toggled after the last release.
TEST(InputKeyMap, KeyEventsFollowTheMatchingRules) {
  CInputKeyMap map;
  map.AddActionKeyCode("walk", "", 87, false, false);
  map.AddActionKeyCode("run", "", 87, true, false);
  map.AddActionKeyCode("shift", "", 16, false, false);
  map.AddActionKeyCode("craft", "", 67, false, true);

  struct Step {
    int code;
    bool pressed, shift, control;
    bool walk, run, shift_, craft;
  };
  const Step steps[] = {
      {87, true, false, false, true, false, false, false},   // W alone
      {87, false, false, false, false, false, false, false},  // its release
      {16, true, true, false, false, false, true, false},     // shift down
      {87, true, true, false, false, true, true, false},      // shift+W
      {87, false, true, false, false, false, false, false},   // any release of W turns both W bindings off
      {65, true, true, false, false, false, true, false},     // A under shift: the shift binding follows
      {67, true, false, true, false, false, true, true},      // control+C: no shift, so that binding stays
      {67, false, false, false, false, false, true, false},   // release without modifiers still reaches C
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.code);
    Press(step.code, step.pressed, step.shift, step.control);
    EXPECT_EQ(map.IsActionOn("walk"), step.walk);
    EXPECT_EQ(map.IsActionOn("run"), step.run);
    EXPECT_EQ(map.IsActionOn("shift"), step.shift_);
    EXPECT_EQ(map.IsActionOn("craft"), step.craft);
  }
  EXPECT_TRUE(map.IsActionToggled("walk"));
  EXPECT_TRUE(map.IsActionToggled("run"));
  EXPECT_TRUE(map.IsActionToggled("craft"));
  // Pressed under shift by W (on), released by W under shift (flip), pressed
  // again by A under shift: one flip.
  EXPECT_TRUE(map.IsActionToggled("shift"));
}

TEST(InputKeyMap, ClicksAndResets) {
  CInputKeyMap map;
  map.AddActionKeyCode("jump", "", 32, false, false);
  Press(32, false);  // a release without a press flips nothing
  EXPECT_FALSE(map.IsActionClicked("jump", true));
  Press(32, true);
  Press(32, false);
  EXPECT_TRUE(map.IsActionClicked("jump", true));
  EXPECT_FALSE(map.IsActionClicked("jump", true));
  for (int i = 0; i < 2; ++i) {
    Press(32, true);
    Press(32, false);
  }
  EXPECT_FALSE(map.IsActionClicked("jump", false));  // two clicks cancel out
  Press(32, true);
  map.Reset();
  EXPECT_FALSE(map.IsActionOn("jump"));
  // Absent actions answer false and are not created.
  EXPECT_FALSE(map.IsActionOn("none"));
  map.SetActionOn("none", true);
  EXPECT_FALSE(map.ActionExists("none"));
}

TEST(InputKeyMap, ValuesParseAsSaved) {
  struct Case {
    const char* value;
    const char* bindings;  // as saved again; "" when the action is not created
  };
  const Case cases[] = {
      {"0x57:Forward|", "0x57:Forward|"},
      {"0x57:Forward|0x26:Forward|", "0x57:Forward|0x26:Forward|"},
      {"0x57+0x10+0x11:Run fast|", "0x57+0x10+0x11:Run fast|"},
      {" 0x57 + 0x10 :Spaced|", "0x57+0x10:Spaced|"},
      {"0x10+0x10:x|", "0x00+0x10:x|"},      // a modifier code sets only the modifier
      {"87:Decimal|", "0x00:Decimal|"},       // the first two characters are skipped
      {"0x6B:", "0x6B:act[0x6B]|"},           // empty description names action and code
      {"0x6B", "0x6B:act[0x6B]|"},
      {"0x5z:odd|", "0x50:odd|"},             // a stray character keeps its digit place
      {"0x100000057:Far|", "0x7FFFFFFF:Far|"}, // beyond 32 bits: held at the int's end
      {"0x41:a:b|", "0x41:a:b|"},
      {"0x41:x||0x42:y", "0x41:x|0x00:act[]|0x42:y|"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CInputKeyMap map;
    map.ParseValue("act", c.value);
    if (*c.bindings == '\0') {
      EXPECT_FALSE(map.ActionExists("act"));
      continue;
    }
    EXPECT_EQ(Saved(map, "act"), c.bindings);
  }
}

TEST(InputKeyMap, GetKeyCodeRefusesAbsentActionsAndIndexes) {
  CInputKeyMap map;
  try {
    map.GetKeyCode("none", 0);
    FAIL();
  } catch (const CQ47Error& error) {
    EXPECT_STREQ(error.what(), "[CGuiManager::CInputKeyMap::GetKeyCode] Key code action name not set.");
  }
  map.AddActionKeyCode("one", "", 65, false, false);
  EXPECT_EQ(map.GetKeyCode("one", 0).code, 65);
  EXPECT_THROW(map.GetKeyCode("one", 1), CQ47Error);
  EXPECT_THROW(map.GetKeyCode("one", -1), CQ47Error);
}

using InputKeyMapFileTest = TempDirectoryTest;

TEST_F(InputKeyMapFileTest, SavesExactBytesAndLoadingAppends) {
  CInputKeyMap map;
  map.AddActionKeyCode("zoom", "Zoom in", 107, false, false);
  map.AddActionKeyCode("forward", "Forward", 87, false, false);
  map.AddActionKeyCode("forward", "Run", 87, true, false);
  map.GetOrCreateKeyCount("empty");
  EXPECT_EQ(map.Save(Path("keys"), true), 3);
  EXPECT_EQ(ReadFile("keys.q47key"),
            "Q47KEYMAP\nVersion{\n\t-Version 1010\n\t\n}\n\nData{\n"
            "\t-empty \"\"\n\t-forward 0x57:Forward|0x57+0x10:Run|\n\t-zoom \"0x6B:Zoom in|\"\n\t\n}\n");

  for (bool text : {true, false}) {
    SCOPED_TRACE(text ? "text" : "binary");
    ASSERT_EQ(map.Save(Path("copy.q47key"), text), 3);
    CInputKeyMap loaded;
    loaded.AddActionKeyCode("forward", "Kept", 38, false, false);
    EXPECT_EQ(loaded.Load(Path("copy")), 2);  // the empty action is not recreated
    EXPECT_EQ(Saved(loaded, "forward"), "0x26:Kept|0x57:Forward|0x57+0x10:Run|");
    EXPECT_EQ(Saved(loaded, "zoom"), "0x6B:Zoom in|");
  }
}

TEST_F(InputKeyMapFileTest, FailedSavesAndLoadsAreErrors) {
  CInputKeyMap map;
  map.AddActionKeyCode("a", "", 65, false, false);
  EXPECT_THROW(map.Save(Path("missing/folder/keys"), true), CQ47Error);
  EXPECT_THROW(map.Load(Path("absent")), CQ47Error);
  WriteFile("other.q47key", "Q47OPTIONS\nVersion{\n\t-Version 1010\n}\nData{\n}\n");
  EXPECT_THROW(map.Load(Path("other")), CQ47Error);
  EXPECT_EQ(map.GetActionCount(), 1);
}
