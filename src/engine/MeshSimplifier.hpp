// A model's mesh with fewer triangles that looks the same from far enough away: edges collapse
// one at a time, cheapest first, while no surface moves more than a given distance off the
// planes of the triangles it replaces, and the triangles over each vertex that went still show
// its colour and normal there (interpolated, within a few 255ths). What goes is detail finer
// than that distance: small bevels and rounded corners, cuts across flat panels where the
// baked shading is even or changes evenly. Seen from where that distance is under a pixel,
// the copy draws the same picture with about half the triangles of a vehicle's body.
//
//   SimplifyMesh(mesh, maxError)   the coarser copy, and the error it reached (<= maxError)
//   WithoutHiddenFaces(mesh)       the mesh without the faces no eye outside its bounds sees
#pragma once

#include <memory>

#include "engine/ModelLibrary.hpp"

namespace bp {

struct SimplifiedMesh {
  std::unique_ptr<ModelMesh> mesh;
  float error = 0;                   // the furthest a collapse moved a vertex off its planes
};

// `maxError` in the mesh's own units (metres for our models). Parts, textures, radius and box stay.
SimplifiedMesh SimplifyMesh(const ModelMesh& mesh, float maxError);

// The faces that an eye anywhere outside the mesh's bounding sphere can see, drawn with
// back faces culled: what lies under a part laid on another (a window band on a body, the
// shell under it), inside another (a tree's crowns where they overlap), or faces only the
// inside of a closed shell. Drawn from outside, the rest gives the same picture; so it does from
// anywhere outside the mesh's box, which no way out to the sphere enters again. Vertices stay.
std::unique_ptr<ModelMesh> WithoutHiddenFaces(const ModelMesh& mesh);

}  // namespace bp
