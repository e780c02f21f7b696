// Vertex and index lists of the unit meshes (sizes as documented for MeshKind).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/RenderView.hpp"

namespace bp {

struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangles wound clockwise seen from outside
};

// One unit mesh, smooth normals where the surface is round; `segments` around round meshes.
MeshData BuildUnitMesh(MeshKind kind, int segments = 16);

}  // namespace bp
