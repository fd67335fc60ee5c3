#pragma once

#include <atomic>
#include <cstdint>

#include "core/EventKinds.h"
#include "core/EventPublisher.h"
#include "core/Color.h"

namespace irr {
namespace gui {
class IGUIElement;
class IGUIEnvironment;
class IGUIInOutFader;
}  // namespace gui
}  // namespace irr

// The screen fader: a whole-screen fade in when the manager becomes active
// and out when it stops. Setting it only stores the parameters; each fade
// makes an engine fader element under the stored parent, follows Tick until
// the engine reports the fade done, then removes the element.
//
// It holds references to its stored parent and its element, so removing
// either from the GUI leaves nothing dangling here.
class CGuiFader : public CEventListener<CTickEvent> {
 public:
  // `finished` is raised when a fade-out is over (or when there is none).
  explicit CGuiFader(std::atomic<bool>& finished);
  ~CGuiFader() override;
  CGuiFader(const CGuiFader&) = delete;
  CGuiFader& operator=(const CGuiFader&) = delete;

  void Set(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent, int32_t id, const CColor& colour,
           int32_t fadeInTime, int32_t fadeOutTime);
  bool IsSet() const { return m_environment != nullptr; }
  bool IsRunning() const { return m_element != nullptr; }
  void FadeIn();
  // Returns whether a fade-out started.
  bool FadeOut();
  void Reset();
  bool OnEvent(const CTickEvent& event) override;

  int32_t GetId() const { return m_id; }
  const CColor& GetColor() const { return m_colour; }
  int32_t GetFadeInTime() const { return m_fadeInTime; }
  int32_t GetFadeOutTime() const { return m_fadeOutTime; }

 private:
  bool Start(int32_t time, bool in);
  void RemoveElement();

  std::atomic<bool>& m_finished;
  int32_t m_id = -1;
  CColor m_colour{0, 0, 0, 0};
  int32_t m_fadeInTime = 0;
  int32_t m_fadeOutTime = 0;
  irr::gui::IGUIElement* m_parent = nullptr;
  irr::gui::IGUIEnvironment* m_environment = nullptr;
  irr::gui::IGUIInOutFader* m_element = nullptr;
};
