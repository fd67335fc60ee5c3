#pragma once

#include <irrlicht.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A Quake-3 level ("IBSP", version 46) as one static lightmapped mesh: its
// polygons and curved surfaces (biquadratic patches, tessellated), textures
// found through the search paths, lightmaps as 128 × 128 textures, and the
// point lights of its "light" entities. Every frame answers the level mesh.
//
// Everything the file says is checked before use: lumps must lie inside the
// file, faces whose indices leave their arrays are skipped, and the geometry
// the faces ask for is limited, so a small damaged file cannot make the
// loader read outside its arrays or allocate without bound. Problems are
// reported on standard error.
class CBspLevelMesh : public irr::scene::IAnimatedMesh {
 public:
  // The driver and file system may be null (no textures are loaded then); a
  // level needs nothing of the scene manager.
  CBspLevelMesh(irr::io::IFileSystem* fileSystem, irr::video::IVideoDriver* driver,
                irr::scene::ISceneManager* sceneManager);
  ~CBspLevelMesh() override;

  bool loadFile(irr::io::IReadFile* file);

  const irr::core::array<irr::video::SLight>& GetLights() const { return m_lights; }

  // IAnimatedMesh: one frame.
  irr::u32 getFrameCount() const override { return 1; }
  irr::f32 getAnimationSpeed() const override { return 0.0f; }
  void setAnimationSpeed(irr::f32) override {}
  irr::scene::IMesh* getMesh(irr::s32 frame, irr::s32 detailLevel = 255, irr::s32 startFrameLoop = -1,
                             irr::s32 endFrameLoop = -1) override {
    return m_mesh;
  }
  irr::scene::E_ANIMATED_MESH_TYPE getMeshType() const override { return irr::scene::EAMT_BSP; }

  // IMesh, answered by the level mesh.
  irr::u32 getMeshBufferCount() const override { return m_mesh->getMeshBufferCount(); }
  irr::scene::IMeshBuffer* getMeshBuffer(irr::u32 nr) const override { return m_mesh->getMeshBuffer(nr); }
  irr::scene::IMeshBuffer* getMeshBuffer(const irr::video::SMaterial& material) const override {
    return m_mesh->getMeshBuffer(material);
  }
  const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return m_mesh->getBoundingBox(); }
  void setBoundingBox(const irr::core::aabbox3df& box) override { m_mesh->setBoundingBox(box); }
  void setMaterialFlag(irr::video::E_MATERIAL_FLAG flag, bool value) override { m_mesh->setMaterialFlag(flag, value); }
  void setHardwareMappingHint(irr::scene::E_HARDWARE_MAPPING hint,
                              irr::scene::E_BUFFER_TYPE buffer = irr::scene::EBT_VERTEX_AND_INDEX) override {
    m_mesh->setHardwareMappingHint(hint, buffer);
  }
  void setDirty(irr::scene::E_BUFFER_TYPE buffer = irr::scene::EBT_VERTEX_AND_INDEX) override {
    m_mesh->setDirty(buffer);
  }

  // Fills a 128 × 128 lightmap texture from its record (red, green, blue
  // bytes per texel) row by row at the texture's pitch. A texture of another
  // size or format, or without memory to lock, stays unfilled after a
  // message.
  static void FillLightmap(irr::video::ITexture* texture, const irr::u8* rgb);

  // More vertices than the faces of any real level ask for; a file whose
  // faces ask for more is refused.
  static const uint64_t kMaxVertices = uint64_t(1) << 22;

 private:
  struct Vertex {
    irr::f32 position[3];
    irr::f32 texture[2];
    irr::f32 lightmap[2];
    irr::f32 normal[3];
    irr::u8 color[4];  // red, green, blue, alpha
  };
  struct Face {
    irr::s32 texture, type, firstVertex, vertexCount, firstMeshVertex, meshVertexCount, lightmap;
    irr::s32 patchWidth, patchHeight;
  };
  // The buffers of one (lightmap, texture) pair: a buffer that would pass the
  // 16-bit index range goes on in another with the same material.
  struct BufferGroup {
    irr::s32 lightmapSlot = 0;
    irr::s32 textureSlot = 0;
    uint64_t pending = 0;  // vertices its faces will still add: reserved up front
    std::vector<irr::scene::SMeshBufferLightMap*> buffers;
  };

  bool ReadLumps(irr::io::IReadFile* file);
  bool ReadLump(irr::io::IReadFile* file, int lump, std::vector<irr::u8>& data);
  bool CheckFace(size_t index, const Face& face, uint64_t& demand);
  bool constructMesh();
  void AddPolygon(size_t index, const Face& face, BufferGroup& group);
  void createCurvedSurface(const Face& face, BufferGroup& group);
  irr::scene::SMeshBufferLightMap* Reserve(BufferGroup& group, irr::u32 vertices);
  irr::video::S3DVertex2TCoords* Append(BufferGroup& group, irr::u32 count);
  void loadTextures();
  void AssembleMesh();
  void Report(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  irr::io::IFileSystem* m_fileSystem;
  irr::video::IVideoDriver* m_driver;
  irr::scene::SMesh* m_mesh;
  std::string m_levelName;

  irr::s32 m_lumps[17][2] = {};
  std::vector<std::string> m_textureNames;
  std::vector<irr::u8> m_lightmaps;  // 128 × 128 × 3 bytes each
  size_t m_lightmapCount = 0;
  // The lightmap textures, which the mesh alone holds (they have no file).
  std::vector<irr::video::ITexture*> m_lightmapTextures;
  std::vector<Vertex> m_vertices;
  std::vector<Face> m_faces;
  std::vector<irr::s32> m_meshVertices;
  std::map<uint64_t, BufferGroup> m_groups;  // by buffer number, in the order of the level's layout
  irr::core::array<irr::video::SLight> m_lights;
};
