// Collision shapes: creation, mass properties, outlines, trees and their
// serialised form, and the collide query between two shapes.

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btConvexInternalShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "physics/library/NewtonInternal.h"
#include "physics/library/NewtonMemory.h"

namespace {

bool Finite(float v) { return std::isfinite(v); }

// A triangle whose corners lie on one line (twice its area at most this share
// of its longest edge's square) is left out of a tree: it holds nothing up,
// its edges lie along those of the triangles around it, and Bullet gives a
// point on it a normal of rounding noise, which flung a box sliding across a
// floor holding such triangles into the air or through the floor.
const float kFlatTriangleShare = 1e-6f;

void LeaveOutFlatTriangles(std::vector<float>& triangles) {
  size_t kept = 0;
  for (size_t t = 0; t + 9 <= triangles.size(); t += 9) {
    const float* v = &triangles[t];
    const btVector3 a(v[0], v[1], v[2]), b(v[3], v[4], v[5]), c(v[6], v[7], v[8]);
    const btScalar longest = std::max((b - a).length2(), std::max((c - b).length2(), (a - c).length2()));
    if (!((b - a).cross(c - a).length() > kFlatTriangleShare * longest)) continue;
    if (kept != t) std::copy(v, v + 9, &triangles[kept]);
    kept += 9;
  }
  triangles.resize(kept);
}

btTransform OffsetOf(const float* offsetMatrix) {
  return offsetMatrix ? NewtonMatrixToTransform(offsetMatrix) : btTransform::getIdentity();
}

// Mass properties of a closed triangle surface (outward winding) by signed
// tetrahedra from the origin: volume, centroid and the inertia diagonal per
// unit mass about the centroid.
void SolidProperties(const std::vector<std::vector<btVector3>>& faces, float& volume, btVector3& centroid,
                     btVector3& inertia) {
  double v = 0, cx = 0, cy = 0, cz = 0;
  // Second moments: integrals of x², y², z² over the solid.
  double xx = 0, yy = 0, zz = 0;
  for (const std::vector<btVector3>& face : faces) {
    for (size_t k = 1; k + 1 < face.size(); ++k) {
      const btVector3& a = face[0];
      const btVector3& b = face[k];
      const btVector3& c = face[k + 1];
      const double d = a.dot(b.cross(c)) / 6.0;
      v += d;
      cx += d * (a.x() + b.x() + c.x()) / 4.0;
      cy += d * (a.y() + b.y() + c.y()) / 4.0;
      cz += d * (a.z() + b.z() + c.z()) / 4.0;
      auto second = [&](double p, double q, double r) { return d / 10.0 * (p * p + q * q + r * r + p * q + q * r + r * p); };
      xx += second(a.x(), b.x(), c.x());
      yy += second(a.y(), b.y(), c.y());
      zz += second(a.z(), b.z(), c.z());
    }
  }
  if (v < 0) {  // inward winding
    v = -v, cx = -cx, cy = -cy, cz = -cz, xx = -xx, yy = -yy, zz = -zz;
  }
  volume = static_cast<float>(v);
  if (v <= 0) {
    centroid.setZero();
    inertia.setZero();
    return;
  }
  cx /= v;
  cy /= v;
  cz /= v;
  const double ix2 = xx / v - cx * cx, iy2 = yy / v - cy * cy, iz2 = zz / v - cz * cz;
  centroid = btVector3(float(cx), float(cy), float(cz));
  inertia = btVector3(float(iy2 + iz2), float(ix2 + iz2), float(ix2 + iy2));
}

// The distance from a point inside a closed surface to its nearest face plane.
float InnerRadius(const std::vector<std::vector<btVector3>>& faces, const btVector3& inside) {
  float nearest = SIMD_INFINITY;
  for (const std::vector<btVector3>& face : faces) {
    if (face.size() < 3) continue;
    btVector3 normal(0, 0, 0);
    for (size_t k = 1; k + 1 < face.size(); ++k) normal += (face[k] - face[0]).cross(face[k + 1] - face[0]);
    if (normal.length2() <= 0) continue;
    nearest = std::min(nearest, std::fabs(normal.normalized().dot(face[0] - inside)));
  }
  return nearest == SIMD_INFINITY ? 0.0f : nearest;
}

void BoxFaces(const btVector3& h, std::vector<std::vector<btVector3>>& faces) {
  auto p = [&](int sx, int sy, int sz) { return btVector3(sx * h.x(), sy * h.y(), sz * h.z()); };
  faces = {{p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1)},     {p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1)},
           {p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1)},     {p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1)},
           {p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)},     {p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1)}};
}

// An ellipsoid of the given radii. Its extreme point towards d is
// r*r*d / |r*d|, the point whose normal is d; a unit sphere scaled by the
// radii answers r*d, a point of the surface whose normal leans away from d
// (at 5 degrees off an axis of a 0.4 x 0.2 section, twice as far out). A body
// touching a floor there took its weight off its line: a wheel stood on a
// floor walked along its axle, and a parked truck on such wheels rolled off.
// The margin lies inside the surface, no deeper than its tightest curve.
class EllipsoidShape : public btConvexInternalAabbCachingShape {
 public:
  explicit EllipsoidShape(const btVector3& radii) : m_radii(radii) {
    m_shapeType = CUSTOM_CONVEX_SHAPE_TYPE;
    const btScalar smallest = radii[radii.minAxis()], largest = radii[radii.maxAxis()];
    setMargin(std::min(getMargin(), btScalar(0.5) * smallest * smallest / largest));
    recalcLocalAabb();
  }

  btVector3 localGetSupportingVertexWithoutMargin(const btVector3& direction) const override {
    btVector3 d = direction;
    if (d.length2() < SIMD_EPSILON * SIMD_EPSILON) d.setValue(1, 0, 0);
    d.normalize();
    const btVector3 scaled = m_radii * d;
    const btScalar length = scaled.length();
    if (!(length > 0)) return btVector3(0, 0, 0);
    return m_radii * scaled / length - d * getMargin();
  }

  void batchedUnitVectorGetSupportingVertexWithoutMargin(const btVector3* directions, btVector3* supports,
                                                         int count) const override {
    for (int i = 0; i < count; ++i) supports[i] = localGetSupportingVertexWithoutMargin(directions[i]);
  }

  void calculateLocalInertia(btScalar mass, btVector3& inertia) const override {
    const btVector3 r2 = m_radii * m_radii;
    inertia = btVector3(r2.y() + r2.z(), r2.x() + r2.z(), r2.x() + r2.y()) * (mass / btScalar(5));
  }

  const char* getName() const override { return "Ellipsoid"; }

 private:
  btVector3 m_radii;
};

// Latitude and longitude bands: 8 around, 6 from pole to pole.
void EllipsoidFaces(const btVector3& r, std::vector<std::vector<btVector3>>& faces) {
  const int around = 8, bands = 6;
  auto point = [&](int i, int j) {
    const double theta = M_PI * j / bands, phi = 2 * M_PI * i / around;
    return btVector3(float(r.x() * std::sin(theta) * std::cos(phi)), float(r.y() * std::cos(theta)),
                     float(r.z() * std::sin(theta) * std::sin(phi)));
  };
  for (int j = 0; j < bands; ++j)
    for (int i = 0; i < around; ++i) {
      std::vector<btVector3> face = {point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)};
      if (j == 0) face.erase(face.begin());
      else if (j == bands - 1) face.pop_back();
      faces.push_back(face);
    }
}

std::unique_ptr<NewtonCollision> Finish(std::unique_ptr<NewtonCollision> collision, const btTransform& offset) {
  collision->offset = offset;
  collision->centreOfMass = offset(collision->centreOfMass);
  return collision;
}

std::unique_ptr<NewtonCollision> MakeBox(float dx, float dy, float dz, const float* offsetMatrix);
std::unique_ptr<NewtonCollision> MakeEllipsoid(float radiusX, float radiusY, float radiusZ, const float* offsetMatrix);

NewtonShapeKey KeyOf(CollisionKind kind, float a, float b, float c, const float* offsetMatrix) {
  NewtonShapeKey key;
  std::memset(&key, 0, sizeof(key));
  key.kind = kind;
  key.values[0] = a;
  key.values[1] = b;
  key.values[2] = c;
  for (int i = 0; i < 16; ++i) key.values[3 + i] = offsetMatrix ? offsetMatrix[i] : (i % 5 == 0 ? 1.0f : 0.0f);
  return key;
}

// The world's shape of that key, with one more user; null when it has none.
NewtonCollision* FindShared(NewtonWorld* world, const NewtonShapeKey& key) {
  if (!world) return nullptr;
  auto it = world->shapes.find(key);
  if (it == world->shapes.end()) return nullptr;
  ++it->second->refCount;
  return it->second;
}

// A shape the world's list has no room for goes.
NewtonCollision* Share(NewtonWorld* world, const NewtonShapeKey& key, std::unique_ptr<NewtonCollision> collision) {
  if (!world || !collision) return collision.release();
  world->shapes[key] = collision.get();
  collision->sharedIn = world;
  collision->key = key;
  return collision.release();
}

}  // namespace

bool NewtonShapeKey::operator<(const NewtonShapeKey& other) const {
  if (kind != other.kind) return kind < other.kind;
  return std::memcmp(values, other.values, sizeof(values)) < 0;
}

NewtonCollision* NewtonCreateBox(NewtonWorld* world, float dx, float dy, float dz, const float* offsetMatrix) {
  if (!Finite(dx) || !Finite(dy) || !Finite(dz)) return nullptr;
  const NewtonShapeKey key = KeyOf(CollisionKind::Box, dx, dy, dz, offsetMatrix);
  if (NewtonCollision* shared = FindShared(world, key)) return shared;
  return Share(world, key, MakeBox(dx, dy, dz, offsetMatrix));
}

NewtonCollision* NewtonCreateSphere(NewtonWorld* world, float radiusX, float radiusY, float radiusZ,
                                    const float* offsetMatrix) {
  if (!Finite(radiusX) || !Finite(radiusY) || !Finite(radiusZ)) return nullptr;
  const NewtonShapeKey key = KeyOf(CollisionKind::Ellipsoid, radiusX, radiusY, radiusZ, offsetMatrix);
  if (NewtonCollision* shared = FindShared(world, key)) return shared;
  return Share(world, key, MakeEllipsoid(radiusX, radiusY, radiusZ, offsetMatrix));
}

namespace {

// The shapes are made inside a scope of Bullet's memory, which frees what a
// shape that fails half-built had taken.

std::unique_ptr<NewtonCollision> MakeBox(float dx, float dy, float dz, const float* offsetMatrix) {
  const NewtonAllocationScope scope;
  const btVector3 half(std::fabs(dx) * 0.5f, std::fabs(dy) * 0.5f, std::fabs(dz) * 0.5f);
  std::unique_ptr<NewtonCollision> collision(new NewtonCollision);
  collision->kind = CollisionKind::Box;
  btBoxShape* box = new btBoxShape(half);
  collision->shape.reset(box);
  // Bullet keeps the margin inside the half extents; a box thinner than its
  // margin would get a surface beyond its size.
  box->setMargin(std::min(box->getMargin(), std::min(half.x(), std::min(half.y(), half.z()))));
  // Its faces and edges, for the separating-axis contacts.
  box->initializePolyhedralFeatures();
  BoxFaces(half, collision->faces);
  collision->volume = 8 * half.x() * half.y() * half.z();
  collision->innerRadius = half[half.minAxis()];
  const btVector3 size = half * 2;
  collision->inertia = btVector3(size.y() * size.y() + size.z() * size.z(), size.x() * size.x() + size.z() * size.z(),
                                 size.x() * size.x() + size.y() * size.y()) /
                       12.0f;
  return Finish(std::move(collision), OffsetOf(offsetMatrix));
}

std::unique_ptr<NewtonCollision> MakeEllipsoid(float radiusX, float radiusY, float radiusZ,
                                               const float* offsetMatrix) {
  const NewtonAllocationScope scope;
  const btVector3 r(std::fabs(radiusX), std::fabs(radiusY), std::fabs(radiusZ));
  std::unique_ptr<NewtonCollision> collision(new NewtonCollision);
  collision->kind = CollisionKind::Ellipsoid;
  if (r.x() == r.y() && r.y() == r.z()) {
    collision->shape.reset(new btSphereShape(r.x()));
  } else {
    collision->shape.reset(new EllipsoidShape(r));
  }
  EllipsoidFaces(r, collision->faces);
  collision->volume = float(4.0 / 3.0 * M_PI * r.x() * r.y() * r.z());
  collision->innerRadius = r[r.minAxis()];
  collision->inertia = btVector3(r.y() * r.y() + r.z() * r.z(), r.x() * r.x() + r.z() * r.z(),
                                 r.x() * r.x() + r.y() * r.y()) /
                       5.0f;
  return Finish(std::move(collision), OffsetOf(offsetMatrix));
}

}  // namespace

NewtonCollision* NewtonCreateConvexHull(NewtonWorld*, int count, const float* vertexCloud, int strideInBytes,
                                        const float* offsetMatrix) {
  if (count < 4 || !vertexCloud || strideInBytes < 12) return nullptr;
  const NewtonAllocationScope scope;
  std::vector<btVector3> points;
  points.reserve(count);
  const char* bytes = reinterpret_cast<const char*>(vertexCloud);
  for (int i = 0; i < count; ++i) {
    const float* p = reinterpret_cast<const float*>(bytes + size_t(i) * strideInBytes);
    if (!Finite(p[0]) || !Finite(p[1]) || !Finite(p[2])) return nullptr;
    points.emplace_back(p[0], p[1], p[2]);
  }
  btConvexHullComputer hull;
  hull.compute(&points[0].x(), sizeof(btVector3), count, 0, 0);
  std::vector<std::vector<btVector3>> faces;
  for (int f = 0; f < hull.faces.size(); ++f) {
    std::vector<btVector3> face;
    const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* edge = start;
    do {
      face.push_back(hull.vertices[edge->getTargetVertex()]);
      edge = edge->getNextEdgeOfFace();
    } while (edge != start && face.size() <= size_t(hull.vertices.size()));
    faces.push_back(face);
  }
  float volume;
  btVector3 centroid, inertia;
  SolidProperties(faces, volume, centroid, inertia);
  if (hull.vertices.size() < 4 || !(volume > 0)) return nullptr;
  std::unique_ptr<NewtonCollision> collision(new NewtonCollision);
  collision->kind = CollisionKind::Hull;
  btConvexHullShape* shape = new btConvexHullShape(&hull.vertices[0].x(), hull.vertices.size(), sizeof(btVector3));
  collision->shape.reset(shape);
  shape->setMargin(0);
  shape->initializePolyhedralFeatures();
  collision->faces = std::move(faces);
  collision->volume = volume;
  collision->centreOfMass = centroid;
  collision->innerRadius = InnerRadius(collision->faces, centroid);
  collision->inertia = inertia;
  return Finish(std::move(collision), OffsetOf(offsetMatrix)).release();
}

// --- trees -------------------------------------------------------------------

NewtonCollision* NewtonCreateTreeCollision(NewtonWorld*, void*) {
  std::unique_ptr<NewtonCollision> collision(new NewtonCollision);
  collision->kind = CollisionKind::Tree;
  collision->shape.reset(new btEmptyShape);
  return collision.release();
}

void NewtonTreeCollisionBeginBuild(NewtonCollision* tree) {
  if (tree->kind != CollisionKind::Tree || tree->built) return;
  tree->triangles.clear();
}

void NewtonTreeCollisionAddFace(NewtonCollision* tree, int vertexCount, const float* vertexPtr, int strideInBytes,
                                int) {
  if (tree->kind != CollisionKind::Tree || tree->built || vertexCount < 3 || strideInBytes < 12) return;
  const char* bytes = reinterpret_cast<const char*>(vertexPtr);
  auto vertex = [&](int i) { return reinterpret_cast<const float*>(bytes + size_t(i) * strideInBytes); };
  for (int i = 0; i < vertexCount; ++i)
    for (int k = 0; k < 3; ++k)
      if (!Finite(vertex(i)[k])) return;
  // A polygon becomes a fan of triangles.
  for (int i = 1; i + 1 < vertexCount; ++i)
    for (int corner : {0, i, i + 1})
      for (int k = 0; k < 3; ++k) tree->triangles.push_back(vertex(corner)[k]);
}

// The tree changes only once all of it is made: one that finds no memory
// stays as it was, unbuilt.
void NewtonTreeCollisionEndBuild(NewtonCollision* tree, int) {
  if (tree->kind != CollisionKind::Tree || tree->built) return;
  LeaveOutFlatTriangles(tree->triangles);
  const size_t count = tree->triangles.size() / 9;
  if (count == 0) {  // stays an empty shape
    tree->built = true;
    tree->faces.clear();
    return;
  }
  const NewtonAllocationScope scope;
  std::vector<std::vector<btVector3>> faces;
  faces.reserve(count);
  std::unique_ptr<btTriangleMesh> mesh(new btTriangleMesh);
  for (size_t t = 0; t < count; ++t) {
    const float* v = &tree->triangles[t * 9];
    const btVector3 a(v[0], v[1], v[2]), b(v[3], v[4], v[5]), c(v[6], v[7], v[8]);
    mesh->addTriangle(a, b, c);
    faces.push_back({a, b, c});
  }
  std::unique_ptr<btBvhTriangleMeshShape> shape(new btBvhTriangleMeshShape(mesh.get(), true, true));
  NewtonFindSeams(tree, *shape);
  tree->faces.swap(faces);
  tree->mesh = std::move(mesh);
  tree->shape = std::move(shape);
  tree->built = true;
}

namespace {

const char kTreeMagic[8] = {'Q', '4', '7', 'T', 'R', 'E', 'E', 0};
const uint32_t kTreeFormat = 1;
// A cache holds at most this many triangles (about 150 MB of floats).
const uint32_t kMaxTreeTriangles = 1u << 22;

void PutU32(unsigned char* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}
uint32_t GetU32(const unsigned char* in) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t(in[i]) << (8 * i);
  return value;
}

}  // namespace

bool NewtonTreeCollisionSerialize(const NewtonCollision* tree, NewtonSerialize write, void* handle) {
  if (!tree || tree->kind != CollisionKind::Tree || !write) return false;
  const uint32_t count = static_cast<uint32_t>(tree->triangles.size() / 9);
  unsigned char header[16];
  std::memcpy(header, kTreeMagic, 8);
  PutU32(header + 8, kTreeFormat);
  PutU32(header + 12, count);
  if (!write(handle, header, sizeof header)) return false;
  unsigned char block[36];
  for (uint32_t t = 0; t < count; ++t) {
    for (int k = 0; k < 9; ++k) {
      uint32_t bits;
      std::memcpy(&bits, &tree->triangles[size_t(t) * 9 + k], 4);
      PutU32(block + 4 * k, bits);
    }
    if (!write(handle, block, sizeof block)) return false;
  }
  return true;
}

NewtonCollision* NewtonCreateTreeCollisionFromSerialization(NewtonWorld* world, void* userCallback,
                                                            NewtonDeserialize read, void* handle) {
  if (!read) return nullptr;
  unsigned char header[16];
  if (!read(handle, header, sizeof header)) return nullptr;
  if (std::memcmp(header, kTreeMagic, 8) != 0 || GetU32(header + 8) != kTreeFormat) return nullptr;
  const uint32_t count = GetU32(header + 12);
  if (count > kMaxTreeTriangles) return nullptr;
  std::unique_ptr<NewtonCollision> tree(NewtonCreateTreeCollision(world, userCallback));
  unsigned char block[36];
  for (uint32_t t = 0; t < count; ++t) {
    float v[9];
    bool ok = read(handle, block, sizeof block);
    for (int k = 0; ok && k < 9; ++k) {
      const uint32_t bits = GetU32(block + 4 * k);
      std::memcpy(&v[k], &bits, 4);
      ok = Finite(v[k]);
    }
    if (!ok) return nullptr;
    tree->triangles.insert(tree->triangles.end(), v, v + 9);
  }
  // A cache holds the triangles a build kept: one that holds a triangle the
  // build leaves out is not what a save wrote, and is refused whole.
  NewtonTreeCollisionEndBuild(tree.get(), 0);
  if (tree->triangles.size() != size_t{count} * 9) return nullptr;
  return tree.release();
}

void NewtonReleaseCollision(NewtonWorld*, NewtonCollision* collision) {
  if (!collision || --collision->refCount != 0) return;
  if (collision->sharedIn) collision->sharedIn->shapes.erase(collision->key);
  delete collision;
}

void NewtonConvexCollisionCalculateInertialMatrix(const NewtonCollision* collision, float* inertia, float* origin) {
  for (int k = 0; k < 3; ++k) {
    inertia[k] = collision->kind == CollisionKind::Tree ? 0.0f : collision->inertia[k];
    origin[k] = collision->kind == CollisionKind::Tree ? 0.0f : collision->centreOfMass[k];
  }
}

// --- collide ------------------------------------------------------------------

namespace {

// A shape placed by a matrix, ready for Bullet's pair algorithms.
struct PlacedShape {
  PlacedShape(const NewtonCollision* collision, const float* matrix) {
    btTransform transform = NewtonMatrixToTransform(matrix) * collision->offset;
    object.setCollisionShape(collision->shape.get());
    object.setWorldTransform(transform);
  }
  btCollisionObject object;
};

struct CollideResult : btCollisionWorld::ContactResultCallback {
  CollideResult(const btCollisionObject* a, int maxSize, float* contacts, float* normals, float* penetration)
      : a(a), maxSize(maxSize), contacts(contacts), normals(normals), penetration(penetration) {}

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (count >= maxSize || cp.getDistance() > 0) return 0;
    const bool aFirst = wrap0->getCollisionObject() == a;
    const btVector3 point = aFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
    const btVector3 normal = aFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    for (int k = 0; k < 3; ++k) {
      contacts[3 * count + k] = point[k];
      normals[3 * count + k] = normal[k];
    }
    penetration[count] = -cp.getDistance();
    ++count;
    return 0;
  }

  const btCollisionObject* a;
  int maxSize;
  float* contacts;
  float* normals;
  float* penetration;
  int count = 0;
};

}  // namespace

int NewtonCollisionCollide(NewtonWorld* world, int maxSize, const NewtonCollision* collisionA, const float* matrixA,
                           const NewtonCollision* collisionB, const float* matrixB, float* contacts, float* normals,
                           float* penetration) {
  if (maxSize <= 0 || !collisionA || !collisionB) return 0;
  for (int k = 0; k < 16; ++k)
    if (!Finite(matrixA[k]) || !Finite(matrixB[k])) return 0;
  PlacedShape a(collisionA, matrixA), b(collisionB, matrixB);
  CollideResult result(&a.object, maxSize, contacts, normals, penetration);
  world->dynamics->contactPairTest(&a.object, &b.object, result);
  return result.count;
}
