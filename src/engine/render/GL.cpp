/*
 * Collects immediate-mode vertices in one shared state and hands them to the RenderRecorder as
 * quads. Begin opens a draw, Vertex appends to it, and End passes on the vertices together with
 * the current matrices. Misordered calls are logged and leave the state as it was. Nothing here
 * locks, so calls from several threads would mix their vertices and matrices.
 */
#include "engine/render/GL.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/RenderRecorder.h"

namespace engine {
namespace {

struct GLState {
  Matrix4x4 projection = Matrix4x4::identity;
  Matrix4x4 modelView = Matrix4x4::identity;
  // Projection first, model-view second; PushMatrix and PopMatrix both rely on this order.
  std::vector<std::pair<Matrix4x4, Matrix4x4>> stack;
  bool drawing = false;
  // Outlives a draw: Begin does not reset it, so a vertex without new coordinates takes the last
  // ones set, even from an earlier draw.
  Vector3 uv[2];
  std::vector<QuadVertex> vertices;  // of the draw under way; reused
};

GLState& State() {
  static auto* state = new GLState();
  return *state;
}

}  // namespace

void GL::PushMatrix() {
  GLState& s = State();
  s.stack.emplace_back(s.projection, s.modelView);
}

void GL::PopMatrix() {
  GLState& s = State();
  if (s.stack.empty()) {
    Log::Error("GL.PopMatrix without a PushMatrix");
    return;
  }
  s.projection = s.stack.back().first;
  s.modelView = s.stack.back().second;
  s.stack.pop_back();
}

void GL::LoadOrtho() {
  GLState& s = State();
  s.projection = Matrix4x4::Ortho(0, 1, 0, 1, -1, 100);
  s.modelView = Matrix4x4::identity;
}

const Matrix4x4& GL::projection() { return State().projection; }
const Matrix4x4& GL::modelView() { return State().modelView; }

void GL::Begin(int mode) {
  GLState& s = State();
  if (s.drawing) {
    Log::Error("GL.Begin inside a Begin .. End");
    return;
  }
  if (mode != QUADS) {
    Log::Error("GL.Begin: mode " + std::to_string(mode) + " is not drawn here (only QUADS)");
    return;
  }
  s.drawing = true;
  s.vertices.clear();
}

void GL::End() {
  GLState& s = State();
  if (!s.drawing) {
    Log::Error("GL.End without a Begin");
    return;
  }
  s.drawing = false;
  // Integer division rounds down to a multiple of four: 10 vertices give 10 / 4 * 4 = 8, so two
  // quads are recorded and 2 vertices dropped.
  const size_t whole = s.vertices.size() / 4 * 4;
  if (whole != s.vertices.size()) {
    Log::Error("GL.End: " + std::to_string(s.vertices.size() - whole) + " vertices make no whole quad and are dropped");
  }
  // The matrices are read here, so a change between Begin and End applies to the whole draw,
  // including vertices already added.
  if (whole > 0) RenderRecorder::Instance().RecordQuads({s.vertices.data(), whole}, s.projection, s.modelView);
}

void GL::MultiTexCoord(int unit, const Vector3& uv) {
  if (unit != 0 && unit != 1) {
    Log::Error("GL.MultiTexCoord: texture unit " + std::to_string(unit) + " is not drawn here (only 0 and 1)");
    return;
  }
  State().uv[unit] = uv;
}

void GL::MultiTexCoord2(int unit, float x, float y) { MultiTexCoord(unit, Vector3(x, y, 0)); }
void GL::TexCoord(const Vector3& uv) { MultiTexCoord(0, uv); }
void GL::TexCoord2(float x, float y) { MultiTexCoord(0, Vector3(x, y, 0)); }

void GL::Vertex(const Vector3& position) {
  GLState& s = State();
  if (!s.drawing) {
    Log::Error("GL.Vertex outside a Begin .. End");
    return;
  }
  // Coordinates are copied into the vertex, so they must be set before it; later changes affect
  // only the vertices that follow.
  s.vertices.push_back({position, s.uv[0], s.uv[1]});
}

void GL::Vertex3(float x, float y, float z) { Vertex(Vector3(x, y, z)); }

}  // namespace engine
