// Shader materials on OpenGL (Mesa's software rasteriser under an X server):
// a material of the system's own draws a cube into a render target in the
// light colour it is given, (0, 1, 1), read back by locking the target.
#include "GraphicsTestSupport.h"

using namespace GraphicsTest;
using namespace irr;

namespace {

// The tests put shader source in scratch files, because the engine is given paths; the two drawing
// tests pass the material number they get back to CentreOfCubeDrawnWith.
class ShaderTest : public OpenGlTest {
 protected:
  std::string WriteFile(const char* name, const char* text) {
    const std::string path = ScratchPath(name);
    TestSupport::WriteFile(path, text);
    return path;
  }

  // The centre texel of a target the cube drawn with `material` fills.
  u32 CentreOfCubeDrawnWith(s32 material) {
    video::ITexture* target = Driver()->addRenderTargetTexture(core::dimension2d<u32>(64, 64), "rt");
    EXPECT_NE(nullptr, target);
    // The 0 returned here and for a failed lock is black, so it can't pass for the expected
    // 0x00FFFF.
    if (target == nullptr) return 0;
    scene::IMeshSceneNode* cube = Scene()->addCubeSceneNode(10);
    cube->setMaterialFlag(video::EMF_LIGHTING, false);
    cube->setMaterialType(static_cast<video::E_MATERIAL_TYPE>(material));
    // The cube's side of 10 puts its near face at z = -5, 7 units in front of the camera, so the
    // target's centre lies on it.
    Scene()->addCameraSceneNode(nullptr, core::vector3df(0, 0, -12), core::vector3df(0, 0, 0));
    // The scene is drawn into the target inside the frame, before the engine's own scene pass.
    // Clearing to black makes a cube that wasn't drawn read as 0, and the null target sends the
    // rest of the frame back to the window.
    ScopedListener<CDrawPreSceneEvent> listener([&](const CDrawPreSceneEvent& event) {
      event.videoDriver->setRenderTarget(target, true, true, video::SColor(255, 0, 0, 0));
      event.sceneManager->drawAll();
      event.videoDriver->setRenderTarget(nullptr);
      return false;
    });
    engine->DrawFrame();
    const u32* pixels = static_cast<const u32*>(target->lock(video::ETLM_READ_ONLY));
    EXPECT_NE(nullptr, pixels);
    // The pitch is in bytes and a texel takes 4, so row 32, column 32 is index 32 * 64 + 32 = 2080
    // when the pitch is 256. The mask drops alpha.
    const u32 centre = pixels ? pixels[32 * (target->getPitch() / 4) + 32] & 0xFFFFFF : 0;
    target->unlock();
    return centre;
  }
};

// The uniforms are found by name: without mWorldViewProj the cube misses the centre, and without
// mLightColor the colour is wrong.
TEST_F(ShaderTest, GlslMaterialIsColouredByTheLightColour) {
  const std::string vertex = WriteFile("q47_shader.vert",
                                       "uniform mat4 mWorldViewProj;\n"
                                       "void main() { gl_Position = mWorldViewProj * gl_Vertex; }\n");
  const std::string pixel = WriteFile("q47_shader.frag",
                                      "uniform vec4 mLightColor;\n"
                                      "void main() { gl_FragColor = vec4(mLightColor.rgb, 1.0); }\n");
  const int material = engine->AddHighLevelShader(vertex, "main", video::EVST_VS_1_1, pixel, "main",
                                                  video::EPST_PS_1_1, video::EMT_SOLID, 0);
  ASSERT_GE(material, 0);
  EXPECT_EQ(0x00FFFFu, CentreOfCubeDrawnWith(material));
}

// The position comes from OpenGL's own matrix state, so the light colour in local parameter 9 is
// the one value the engine must supply. It reaches the fragment program as the vertex colour.
TEST_F(ShaderTest, ArbProgramsReadTheLightColourFromItsRegister) {
  const std::string vertex = WriteFile("q47_shader.vp",
                                       "!!ARBvp1.0\n"
                                       "PARAM mvp[4] = { state.matrix.mvp };\n"
                                       "DP4 result.position.x, mvp[0], vertex.position;\n"
                                       "DP4 result.position.y, mvp[1], vertex.position;\n"
                                       "DP4 result.position.z, mvp[2], vertex.position;\n"
                                       "DP4 result.position.w, mvp[3], vertex.position;\n"
                                       "MOV result.color, program.local[9];\n"
                                       "END\n");
  const std::string pixel = WriteFile("q47_shader.fp",
                                      "!!ARBfp1.0\n"
                                      "MOV result.color, fragment.color;\n"
                                      "END\n");
  const int material = engine->AddLowLevelShader(vertex, pixel, video::EMT_SOLID, 0);
  ASSERT_GE(material, 0);
  EXPECT_EQ(0x00FFFFu, CentreOfCubeDrawnWith(material));
}

TEST_F(ShaderTest, ProgramsThatDoNotCompileGiveMinusOne) {
  const std::string broken = WriteFile("q47_broken.frag", "void main() { this is not GLSL }\n");
  EXPECT_EQ(-1, engine->AddHighLevelShader("", "main", 0, broken, "main", 0, video::EMT_SOLID, 0));
}

}  // namespace
