#pragma once

#include "physics/PhysicsJoint.h"

// The seven joint kinds: each constructor makes the library joint and the
// frames and sets the limits; SubmitConstraints gives the rows of one step.

class CustomHinge : public CPhysicsEngine::CJoint {
 public:
  // Angles in degrees, kept in radians.
  CustomHinge(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
              CPhysicalEntity* parent, bool limited, float minimum, float maximum);
  void SetLimits(float minimum, float maximum);
  float GetLimitMin() override;
  float GetLimitMax() override;
  void SubmitConstraints() override;
};

class CustomCorkScrew : public CPhysicsEngine::CJoint {
 public:
  CustomCorkScrew(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
                  CPhysicalEntity* parent, bool limited, float minimum, float maximum);
  void SetLimits(float minimum, float maximum);
  void SubmitConstraints() override;
};

class CustomSlider : public CPhysicsEngine::CJoint {
 public:
  CustomSlider(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
               CPhysicalEntity* parent, bool limited, float minimum, float maximum);
  void SetLimits(float minimum, float maximum);
  void SubmitConstraints() override;
};

class CBallAndSocketJoint : public CPhysicsEngine::CJoint {
 public:
  CBallAndSocketJoint(const std::string& id, const CVector3f& pivot, CPhysicalEntity* child, CPhysicalEntity* parent,
                      bool limited, float coneAngle, const CVector3f& direction);
  void SetLimits(float coneAngle, const CVector3f& direction);
  float GetLimitMax() override;
  void SubmitConstraints() override;
};

class CUpVectorJoint : public CPhysicsEngine::CJoint {
 public:
  CUpVectorJoint(const std::string& id, const CVector3f& pin, CPhysicalEntity* child);
  void SubmitConstraints() override;
};

class CPulleyJoint : public CPhysicsEngine::CJoint {
 public:
  CPulleyJoint(const std::string& id, float ratio, const CVector3f& childPin, const CVector3f& parentPin,
               CPhysicalEntity* child, CPhysicalEntity* parent);
  void SubmitConstraints() override;

 protected:
  CPulleyJoint(int type, const std::string& id, float ratio, const CVector3f& childPin, const CVector3f& parentPin,
               CPhysicalEntity* child, CPhysicalEntity* parent);
  void SubmitRatioRow(bool angular);
};

class CGearJoint : public CPulleyJoint {
 public:
  CGearJoint(const std::string& id, float ratio, const CVector3f& childPin, const CVector3f& parentPin,
             CPhysicalEntity* child, CPhysicalEntity* parent);
  void SubmitConstraints() override;
};
