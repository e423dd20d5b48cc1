#pragma once
// Immediate-mode drawing as the stand-in records it: quads with two texture-coordinate sets under the
// matrices of a small stack. Each Begin(QUADS) .. End is one recorded draw into the active render target
// with the pass set last (Material::SetPass); see RenderRecorder::draws.
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace engine {

class GL {
 public:
  static constexpr int QUADS = 7;

  // Saves and restores both matrices; a pop without a push is refused with a log line.
  static void PushMatrix();
  static void PopMatrix();
  // Projection orthographic over [0, 1] x [0, 1] (z from -1 to 100), model-view identity.
  static void LoadOrtho();
  static const Matrix4x4& projection();
  static const Matrix4x4& modelView();

  // Only QUADS is drawn; other modes and nested Begins are refused with a log line. End records the
  // whole quads and drops, with a log line, vertices that do not make one.
  static void Begin(int mode);
  static void End();
  // The coordinates of units 0 and 1 that the next vertices take; other units are refused with a log line.
  static void TexCoord2(float x, float y);
  static void TexCoord(const Vector3& uv);
  static void MultiTexCoord2(int unit, float x, float y);
  static void MultiTexCoord(int unit, const Vector3& uv);
  // Ignored with a log line outside Begin .. End.
  static void Vertex3(float x, float y, float z);
  static void Vertex(const Vector3& position);
};

}  // namespace engine
