// Adding, refreshing and removing a unit's scene node through the graphics
// engine against the same node made, set up and removed on the 3D engine
// directly, on the NULL driver with a cached mesh. The best of several rounds
// counts. Prints ours / direct.
//
// The direct add looks the cached mesh up by its file name, as a program on
// the 3D engine alone would, adds the node where the unit stands, names it and
// sets its material flags, then removes it. Ours also finds the model's file
// (by its own name, or through a search path with no folder in the name),
// points the mesh loaders at its folder and binds the part. The model is
// tried in the working directory, in a search path folder, and in a search
// path folder holding 1,000 other files: the add must cost the same in all
// three. Goals: at most 3 for add and remove, at most 3 for a refresh.
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/entities/GraphicalUnit.h"
#include "graphics/GraphicsEngine.h"
#include "host/app/Application.h"
#include "core/DataBag.h"

using namespace irr;

namespace {

const int kRepeats = 20000;
const int kRounds = 5;
const int kFilesBeside = 1000;
const char kCube[] = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nf 1 2 3\nf 1 3 4\n";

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
  std::printf("%-44s ours %8.3f us  direct %8.3f us  ratio %.3f\n", label, ours * 1e6 / kRepeats,
              direct * 1e6 / kRepeats, ours / direct);
}

// Adds and removes a unit of `model` both ways; `file` is where the model
// lies, which the direct side names.
void CompareAdd(CGraphicsEngine* engine, const char* label, const std::string& model, const std::string& file) {
  scene::ISceneManager* scene = engine->GetDevice()->getSceneManager();
  if (engine->GetMesh(model) == nullptr) {
    std::fprintf(stderr, "%s: the model is not found\n", label);
    std::exit(1);
  }
  CBenchUnit unit;
  unit.SetModelName(model);
  const double ours = Best([&] {
    engine->Add(&unit);
    engine->Remove(&unit);
  });
  const io::path path = file.c_str();
  const double direct = Best([&] {
    scene::IMesh* mesh = scene->getMesh(path)->getMesh(0);
    scene::ISceneNode* node = scene->addMeshSceneNode(mesh, nullptr, 32, core::vector3df(1, 2, 3),
                                                      core::vector3df(0, 45, 0));
    node->setName("bench-unit");
    node->getMaterial(0).NormalizeNormals = true;
    node->remove();
  });
  Report(label, ours, direct);
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("q47_bench_sceneentities_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  const fs::path plain = root / "plain", crowded = root / "crowded";
  fs::create_directories(plain);
  fs::create_directories(crowded);
  fs::current_path(root);
  std::ofstream("cube.obj") << kCube;
  std::ofstream(plain / "searched.obj") << kCube;
  std::ofstream(crowded / "crowded.obj") << kCube;
  for (int i = 0; i < kFilesBeside; ++i) std::ofstream(crowded / ("other" + std::to_string(i) + ".txt")) << i;
  CApplication* application = GetApplicationInstance();
  application->AddSearchPath(plain.string(), false, 0);
  application->AddSearchPath(crowded.string(), false, 1);

  CGraphicsEngine* engine = GetGraphicsEngineInstance();
  if (!engine->Init("NULL", 640, 480, false, 16, false, false, false, 1000, false)) return 1;

  CompareAdd(engine, "add and remove, model in the working folder", "cube.obj", "cube.obj");
  CompareAdd(engine, "add and remove, model through a search path", "searched.obj",
             (plain / "searched.obj").string());
  CompareAdd(engine, "add and remove, 1,000 files beside the model", "crowded.obj",
             (crowded / "crowded.obj").string());

  CBenchUnit unit;
  unit.SetModelName("cube.obj");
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
  application->ClearAllSearchPaths();
  fs::current_path(fs::temp_directory_path());
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
