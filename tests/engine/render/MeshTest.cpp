/*
 * Checks mesh data from input to combination: validation, derived bounds and normals, buffer
 * reuse, colour formats, upload tracking and merging. Most tests start from the same four-vertex
 * ground quad, whose index list {0, 2, 1, 1, 2, 3} appears again in the expectations. Refused
 * input is checked twice, through the error count and through data that must not have changed.
 */
#include <gtest/gtest.h>

#include "engine/log/LogCapture.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Mesh.h"

using namespace engine;

namespace {

// A unit quad on the ground (y = 0), wound so its face looks up.
std::shared_ptr<Mesh> GroundQuad() {
  auto mesh = std::make_shared<Mesh>("quad");
  std::vector<Vector3> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
  // For 0, 2, 1 the edges are (0, 0, 1) and (1, 0, 0); their cross product is (0, 1, 0), which is
  // up. Swapping two indices would turn the face down.
  std::vector<int> t = {0, 2, 1, 1, 2, 3};
  mesh->SetVertices(v);
  EXPECT_TRUE(mesh->SetTriangles(t, 0));
  return mesh;
}

}  // namespace

TEST(MeshTest, TrianglesSetBoundsAndNormalsFollowTheWinding) {
  auto mesh = GroundQuad();
  EXPECT_EQ(mesh->vertexCount(), 4);
  // Nobody calls RecalculateBounds here; setting the triangles has already updated them.
  EXPECT_EQ(mesh->bounds().center, Vector3(0.5f, 0, 0.5f));
  EXPECT_EQ(mesh->bounds().size(), Vector3(1, 0, 1));
  mesh->RecalculateNormals();
  ASSERT_EQ(mesh->normals().size(), 4u);
  for (const Vector3& n : mesh->normals()) EXPECT_EQ(n, Vector3::up);
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 2, 1, 1, 2, 3}));
}

TEST(MeshTest, BadInputIsRefusedAndLeavesTheMeshAsItWas) {
  auto mesh = GroundQuad();
  LogCapture log;
  struct Case {
    const char* what;
    std::vector<int> indices;
    int submesh;
  };
  // The quad has vertices 0 to 3 and a single submesh, so index 4 and submesh 1 are each the first
  // value out of range.
  const Case cases[] = {
      {"index beyond the vertices", {0, 1, 4}, 0},
      {"negative index", {0, -1, 2}, 0},
      {"not whole triangles", {0, 1}, 0},
      {"submesh that does not exist", {0, 1, 2}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(mesh->SetTriangles(c.indices, c.submesh)) << c.what;
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 2, 1, 1, 2, 3})) << c.what;
  }
  const std::vector<Vector2> threeUvs(3);
  mesh->SetUV(threeUvs);
  EXPECT_TRUE(mesh->uv().empty());
  // Four refused index lists plus the UV list that has three entries for four vertices.
  EXPECT_EQ(log.Count(LogType::Error), 5u);
}

TEST(MeshTest, RebuildOfTheSameSizeReusesEveryBuffer) {
  Mesh mesh;
  std::vector<Vector3> v(8, Vector3(1, 2, 3));
  std::vector<Vector2> uv(8);
  std::vector<Color> colors(8, Color::red);
  std::vector<uint32_t> tris = {0, 1, 2, 3, 4, 5};
  // Clear must keep the allocated memory, or a mesh rebuilt each frame would allocate each time.
  auto build = [&] {
    mesh.Clear();
    mesh.SetSubMeshCount(3);
    mesh.SetVertices(v);
    mesh.SetUV(uv);
    mesh.SetColors(colors);
    for (int s = 0; s < 3; ++s) mesh.SetTriangles(tris, s);
    mesh.RecalculateNormals();
  };
  // The first build may allocate; the addresses taken after it have to survive three more
  // rebuilds.
  build();
  const void* vp = mesh.vertices().data();
  const void* up = mesh.uv().data();
  const void* cp = mesh.colors().data();
  const void* np = mesh.normals().data();
  const void* ip = mesh.GetIndices(2).data();
  for (int frame = 0; frame < 3; ++frame) build();
  EXPECT_EQ(mesh.vertices().data(), vp);
  EXPECT_EQ(mesh.uv().data(), up);
  EXPECT_EQ(mesh.colors().data(), cp);
  EXPECT_EQ(mesh.normals().data(), np);
  EXPECT_EQ(mesh.GetIndices(2).data(), ip);
  EXPECT_EQ(mesh.subMeshCount(), 3);
}

TEST(MeshTest, ColourStreamReadsAsFloatsAndBytes) {
  Mesh mesh;
  mesh.SetVertices(std::vector<Vector3>(2));
  // Bytes map to floats by 255 = 1 and 0 = 0, so these values compare exactly.
  mesh.SetColors32(std::vector<Color32>{{255, 0, 0, 255}, {0, 0, 255, 0}});
  ASSERT_EQ(mesh.colors().size(), 2u);
  EXPECT_EQ(mesh.colors()[0], Color::red);
  EXPECT_EQ(mesh.colors()[1], Color(0, 0, 1, 0));
  mesh.SetColors(std::vector<Color>{Color::green, Color::white});
  EXPECT_EQ(mesh.colors32()[0], Color32(0, 255, 0, 255));
  // A new vertex count keeps the streams in step.
  mesh.SetVertices(std::vector<Vector3>(3));
  EXPECT_EQ(mesh.colors32().size(), 3u);
}

TEST(MeshTest, UploadsAreCountedAndChangesAreSeen) {
  auto mesh = GroundQuad();
  EXPECT_TRUE(mesh->changedSinceUpload());
  mesh->UploadMeshData();
  EXPECT_EQ(mesh->uploadCount(), 1);
  EXPECT_FALSE(mesh->changedSinceUpload());
  mesh->RecalculateBounds();  // bounds are not data the renderer receives
  EXPECT_FALSE(mesh->changedSinceUpload());
  // Normals are part of the uploaded data, unlike bounds, so this marks the mesh as changed again.
  mesh->RecalculateNormals();
  EXPECT_TRUE(mesh->changedSinceUpload());
}

TEST(MeshTest, CombineMovesInputsAndKeepsOrMergesSubmeshes) {
  auto a = GroundQuad();
  auto b = GroundQuad();
  b->SetNormals(std::vector<Vector3>(4, Vector3::up));
  // The turn is applied before the move, so the quad stands upright and then rises by 5.
  const Matrix4x4 lift = Matrix4x4::TRS(Vector3(0, 5, 0), Quaternion::Euler(0, 0, 90), Vector3::one);
  const CombineInstance inputs[] = {{a, 0, Matrix4x4::identity}, {b, 0, lift}};

  Mesh separate;
  separate.CombineMeshes(inputs, false);
  EXPECT_EQ(separate.vertexCount(), 8);
  EXPECT_EQ(separate.subMeshCount(), 2);
  // The quad's own indices plus 4, the number of vertices that a put in front of it.
  EXPECT_EQ(separate.GetTriangles(1), (std::vector<int>{4, 6, 5, 5, 6, 7}));
  EXPECT_EQ(separate.vertices()[5], Vector3(0, 6, 0));  // (1, 0, 0) turned 90 degrees about z, lifted
  ASSERT_EQ(separate.normals().size(), 8u);
  EXPECT_EQ(separate.normals()[0], Vector3::zero);  // a had no normals
  // Up (0, 1, 0) turned 90 degrees about z gives (-1, 0, 0): normals are turned but not moved.
  EXPECT_EQ(separate.normals()[4], Vector3::left);
  // The first quad reaches x = 1 and z = 1, the lifted one spans y from 5 to 6.
  EXPECT_EQ(separate.bounds().max(), Vector3(1, 6, 1));

  Mesh merged;
  merged.CombineMeshes(inputs, true);
  EXPECT_EQ(merged.subMeshCount(), 1);
  EXPECT_EQ(merged.GetTriangles(0).size(), 12u);

  // A mesh may take part in its own combination.
  a->CombineMeshes(inputs, true, false);
  EXPECT_EQ(a->vertexCount(), 8);
  EXPECT_EQ(a->vertices()[5], Vector3(1, 0, 0));
}
