// Adding, refreshing and removing a unit's scene node through the graphics
// engine against the same node made, set up and removed on the 3D engine
// directly, on the NULL driver with a cached mesh. The best of several rounds
// counts. Prints ours / direct; the goals are at most 3.0 for add and remove
// (ours also binds the part and applies its whole state) and at most 3.0 for a
// refresh against setting the same values on the node.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "graphics/GraphicalUnit.h"
#include "graphics/GraphicsEngine.h"
#include "host/values/DataBag.h"

using namespace irr;

namespace {

const int kRepeats = 20000;
const int kRounds = 5;

// A unit entity that is only its graphical part.
class CBenchUnit : public CGraphicalUnit {
 public:
  std::string GetId() const override { return "bench-unit"; }
  void SetId(const std::string&) override {}
  void NewId() override {}
  std::string& GetName() override { return m_text; }
  void SetName(const std::string&) override {}
  CVector3f GetPosition() const override { return CVector3f(1, 2, 3); }
  CVector3f GetRotation() const override { return CVector3f(0, 45, 0); }
  CVector3f GetScale() const override { return CVector3f(1, 1, 1); }
  CVector3f GetForce() override { return CVector3f(); }
  CVector3f GetTorque() override { return CVector3f(); }
  CVector3f GetVelocity() override { return CVector3f(); }
  std::string& GetScript() override { return m_text; }
  void SetScript(const std::string&) override {}
  void SetEditMode(bool) override {}
  bool GetEditMode() const override { return false; }
  CDataBag& GetData() override { return m_data; }
  CPhysicalEntity* GetPhysicalEntity() override { return nullptr; }
  CGraphicalEntity* GetGraphicalEntity() override { return this; }
  CSonicEntity* GetSonicEntity() override { return nullptr; }

 private:
  std::string m_text;
  CDataBag m_data;
};

template <class Step>
double Best(Step step) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepeats; ++i) step();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void Report(const char* label, double ours, double direct) {
  std::printf("%-18s ours %8.3f us  direct %8.3f us  ratio %.3f\n", label, ours * 1e6 / kRepeats,
              direct * 1e6 / kRepeats, ours / direct);
}

}  // namespace

int main() {
  const std::string model = "bench_sceneentities_cube.obj";
  std::ofstream(model) << "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nf 1 2 3\nf 1 3 4\n";
  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("NULL", 640, 480, false, 16, false, false, false, 1000, false)) return 1;
  scene::ISceneManager* scene = engine->GetDevice()->getSceneManager();
  scene::IMesh* mesh = engine->GetMesh(model)->getMesh(0);

  CBenchUnit unit;
  unit.SetModelName(model);
  const double oursAdd = Best([&] {
    engine->Add(&unit);
    engine->Remove(&unit);
  });
  const double directAdd = Best([&] {
    scene::ISceneNode* node = scene->addMeshSceneNode(mesh, nullptr, 32, core::vector3df(1, 2, 3),
                                                      core::vector3df(0, 45, 0));
    node->setName("bench-unit");
    node->getMaterial(0).NormalizeNormals = true;
    node->remove();
  });
  Report("add and remove", oursAdd, directAdd);

  engine->Add(&unit);
  scene::ISceneNode* node = unit.GetNode();
  const double oursRefresh = Best([&] { unit.Refresh(); });
  const double directRefresh = Best([&] {
    video::SMaterial& material = node->getMaterial(0);
    material.Wireframe = false;
    material.GouraudShading = true;
    material.NormalizeNormals = true;
    node->setName("bench-unit");
    node->setVisible(true);
    node->setPosition(core::vector3df(1, 2, 3));
    node->setRotation(core::vector3df(0, 45, 0));
    node->setScale(core::vector3df(1, 1, 1));
    node->setMaterialFlag(video::EMF_FOG_ENABLE, false);
    node->setMaterialFlag(video::EMF_LIGHTING, false);
  });
  Report("refresh", oursRefresh, directRefresh);
  engine->Remove(&unit);
  engine->Destroy();
  std::remove(model.c_str());
  return 0;
}
