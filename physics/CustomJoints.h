#pragma once

#include "physics/PhysicsJoint.h"

// The seven joint kinds: each constructor makes the library joint and the
// frames and sets the limits; SubmitConstraints gives the rows of one step.

class CustomHinge : public CPhysicsEngine::CJoint {
 public:
  // Angles in degrees, kept in radians.
  CustomHinge(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
              CPhysicalEntity* parent, bool limited, float minimum, float maximum);
  // Whether SetLimits takes the angles (in degrees): below and above 0 once
  // in radians.
  static bool LimitsValid(float minimum, float maximum);
  void SetLimits(float minimum, float maximum);
  float GetLimitMin() override;
  float GetLimitMax() override;
  void SubmitConstraints() override;
};

class CustomCorkScrew : public CPhysicsEngine::CJoint {
 public:
  CustomCorkScrew(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
                  CPhysicalEntity* parent, bool limited, float minimum, float maximum);
  // Whether the corkscrew's and the slider's SetLimits take the distances:
  // below and above 0.
  static bool LimitsValid(float minimum, float maximum);
  void SetLimits(float minimum, float maximum);
  void SubmitConstraints() override;
};

class CustomSlider : public CPhysicsEngine::CJoint {
 public:
  CustomSlider(const std::string& id, const CVector3f& pivot, const CVector3f& pin, CPhysicalEntity* child,
               CPhysicalEntity* parent, bool limited, float minimum, float maximum);
  static bool LimitsValid(float minimum, float maximum) { return CustomCorkScrew::LimitsValid(minimum, maximum); }
  void SetLimits(float minimum, float maximum);
  void SubmitConstraints() override;
};

class CBallAndSocketJoint : public CPhysicsEngine::CJoint {
 public:
  CBallAndSocketJoint(const std::string& id, const CVector3f& pivot, CPhysicalEntity* child, CPhysicalEntity* parent,
                      bool limited, float coneAngle, const CVector3f& direction);
  // Whether SetLimits takes the cone (in degrees): wider than 0 once in
  // radians, about a direction a frame can be made along.
  static bool LimitsValid(float coneAngle, const CVector3f& direction);
  // Throws for limits LimitsValid refuses, having stored them, as the
  // hinge's does.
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
