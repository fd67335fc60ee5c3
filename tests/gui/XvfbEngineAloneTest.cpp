// The 3D engine's own X11 window and edit box, with nothing of the system
// between them, under the X events xdotool makes for a character missing
// from the keymap: it binds the character's symbol to a spare key, number 8,
// for a moment. The engine names a key whose symbol it does not know by the
// X server's number for the key, and 8 is Backspace's code, so the engine's
// edit box deletes the character before. The event receiver keeps such keys
// from the engine (EventReceiverTest, gui/windowed/typed_text). Run only
// under the Xvfb wrapper.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <thread>

using namespace irr;

namespace {

// Notes the made-up Backspace and ends the frames at the marker key F12.
class CKeyLog : public IEventReceiver {
 public:
  bool OnEvent(const SEvent& event) override {
    if (event.EventType != EET_KEY_INPUT_EVENT) return false;
    if (event.KeyInput.Key == KEY_BACK && event.KeyInput.Char != L'\b') madeUpBackspace = true;
    if (event.KeyInput.Key == KEY_F12 && !event.KeyInput.PressedDown) done = true;
    return false;
  }
  bool madeUpBackspace = false;
  bool done = false;
};

}  // namespace

TEST(XvfbEngineAloneTest, ACharacterMissingFromTheKeymapDeletesTheOneBefore) {
  if (std::getenv("DISPLAY") == nullptr || std::system("xdotool version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs an X server and xdotool";
  CKeyLog log;
  IrrlichtDevice* device =
      createDevice(video::EDT_SOFTWARE, core::dimension2d<u32>(320, 240), 32, false, false, false, &log);
  ASSERT_NE(nullptr, device);
  device->setWindowCaption(L"engine alone");
  device->getLogger()->setLogLevel(ELL_NONE);
  gui::IGUIEnvironment* env = device->getGUIEnvironment();
  gui::IGUIEditBox* box = env->addEditBox(L"", core::rect<s32>(10, 10, 300, 40));
  env->setFocus(box);
  std::thread input([] {
    // F12 follows the text: the server delivers input in order.
    if (std::system("xdotool search --sync --onlyvisible --name '^engine alone$' mousemove --window %1 100 100 "
                    "type 'f\xC3\xA9' >/dev/null 2>&1") != 0)
      ADD_FAILURE() << "xdotool could not type";
    std::system("xdotool key F12 >/dev/null 2>&1");
  });
  while (!log.done && device->run()) {
    device->getVideoDriver()->beginScene(true, true, video::SColor(255, 0, 0, 0));
    env->drawAll();
    device->getVideoDriver()->endScene();
  }
  input.join();
  EXPECT_TRUE(log.madeUpBackspace) << "e-acute came as Backspace without Backspace's character";
  EXPECT_STREQ(L"", box->getText()) << "and took the f before it";
  device->drop();
}
