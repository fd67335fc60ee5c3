#pragma once

#include "core/EventKinds.h"

class CCamera;
class CInputKeyMap;

// The controllers that move the world's active camera on every Tick while
// auto-processing is on; the world manager subscribes at most one of them,
// the one named by the active camera's type. Each handler holds the world
// lock, does nothing while the window is inactive and never counts as handling
// the event. A handler that finds no active camera (deleted while it was
// driven) skips the tick: nothing may leave an event delivery.
//
// The factor setters take the world lock; the getters read without it, as
// scripts do.

// Turns the camera while the mouse pointer stands within the border band at a
// window edge, faster the deeper it is: from 0 at the band's inner line to the
// rotate factor in degrees per second at the edge. A border of 0 or less has
// no band and turns nothing.
class CPivotCamera : public CEventListener<CTickEvent> {
 public:
  explicit CPivotCamera(CInputKeyMap* keyMap) : m_keyMap(keyMap) {}
  ~CPivotCamera() override { Detach(); }

  void SetRotateFactor(float degreesPerSecond);
  float GetRotateFactor() const { return m_rotateFactor; }
  // A fraction of the window's width (left and right) or height (top and
  // bottom).
  void SetBorderSize(float fraction);
  float GetBorderSize() const { return m_borderSize; }

  bool OnEvent(const CTickEvent& event) override;

 protected:
  // The pointer as fractions of the window; tests give their own.
  virtual void GetMousePosition(float& x, float& y);
  void TurnAtEdges(CCamera& camera, float seconds);

  float m_rotateFactor = 45.0f;
  float m_borderSize = 0.05f;
  CInputKeyMap* m_keyMap;
};

// Turns as the pivot does, walks along the view with the forward and
// backward actions and sideways with the strafe actions. Forward wins over
// backward and left over right.
class CFpsCamera : public CPivotCamera {
 public:
  explicit CFpsCamera(CInputKeyMap* keyMap) : CPivotCamera(keyMap) {}
  ~CFpsCamera() override { Detach(); }

  void SetMoveFactor(float unitsPerSecond);
  float GetMoveFactor() const { return m_moveFactor; }

  bool OnEvent(const CTickEvent& event) override;

 private:
  float m_moveFactor = 10.0f;
};

// Looks straight down at the plane y = 0: carries out the first camera action
// that is on (up, down, left, right, zoom in, zoom out), then hovers at its
// height above the first selected agent, or looks at the point below itself.
class CSatelliteCamera : public CEventListener<CTickEvent> {
 public:
  explicit CSatelliteCamera(CInputKeyMap* keyMap) : m_keyMap(keyMap) {}
  ~CSatelliteCamera() override { Detach(); }

  void SetMoveFactor(float unitsPerSecond);
  float GetMoveFactor() const { return m_moveFactor; }
  // Field-of-view divisor units per second.
  void SetZoomFactor(float perSecond);
  float GetZoomFactor() const { return m_zoomFactor; }

  bool OnEvent(const CTickEvent& event) override;

 private:
  float m_moveFactor = 10.0f;
  float m_zoomFactor = 1.0f;
  CInputKeyMap* m_keyMap;
};

// Puts the camera where the first selected entity of the world stands (the
// kinds searched in the collection's order); nothing while none is selected.
class CPosCamera : public CEventListener<CTickEvent> {
 public:
  explicit CPosCamera(CInputKeyMap* keyMap) : m_keyMap(keyMap) {}
  ~CPosCamera() override { Detach(); }

  bool OnEvent(const CTickEvent& event) override;

 protected:
  // Places the camera; the entity it follows, or null when nothing happened.
  class CEntity* Follow(const CTickEvent& event, CCamera*& camera);

  CInputKeyMap* m_keyMap;
};

// As the pos camera, and looks one unit ahead along the entity's facing
// direction.
class CEyesCamera : public CPosCamera {
 public:
  explicit CEyesCamera(CInputKeyMap* keyMap) : CPosCamera(keyMap) {}
  ~CEyesCamera() override { Detach(); }

  bool OnEvent(const CTickEvent& event) override;
};
