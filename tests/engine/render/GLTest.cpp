/*
 * Draws quads in immediate mode and reads back from RenderRecorder what was submitted: vertices,
 * matrices, material, pass and target. One test follows the regular order of push, projection,
 * pass, Begin, vertices, End and pop; the other calls things out of turn and counts the error
 * lines.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/log/LogCapture.h"
#include "engine/render/GL.h"
#include "engine/render/Material.h"
#include "engine/render/RenderRecorder.h"
#include "engine/render/RenderTexture.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class GLTest : public vtest::EngineTest {
 protected:
  // The active texture is static and would otherwise carry over into the next test.
  void TearDown() override {
    RenderTexture::SetActive(nullptr);
    EngineTest::TearDown();
  }
};

}  // namespace

TEST_F(GLTest, QuadsUnderAnOrthographicProjectionAreRecordedWithBothCoordinateSets) {
  auto material = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
  auto target = std::make_shared<RenderTexture>(16, 16);
  RenderTexture::SetActive(target);
  const Matrix4x4 before = GL::projection();

  GL::PushMatrix();
  GL::LoadOrtho();
  ASSERT_TRUE(material->SetPass(0));
  GL::Begin(GL::QUADS);
  const Vector3 rays[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
  const Vector3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    // Coordinates go before the vertex, because Vertex3 closes the vertex with the values current
    // at that moment.
    GL::TexCoord2(corners[i].x, corners[i].y);
    GL::MultiTexCoord(1, rays[i]);
    GL::Vertex3(corners[i].x, corners[i].y, corners[i].z);
  }
  GL::End();
  GL::PopMatrix();
  EXPECT_EQ(GL::projection(), before);

  auto draws = RenderRecorder::Instance().draws();
  ASSERT_EQ(draws.size(), 1u);
  const RecordedDraw& d = draws[0];
  EXPECT_EQ(d.kind, DrawKind::Quads);
  EXPECT_EQ(d.target, target);
  EXPECT_EQ(d.material, material);
  EXPECT_EQ(d.pass, 0);
  EXPECT_EQ(d.projection, Matrix4x4::Ortho(0, 1, 0, 1, -1, 100));
  EXPECT_EQ(d.modelView, Matrix4x4::identity);
  ASSERT_EQ(d.vertexCount, 4u);
  // All quads share one vertex list, so a draw's own vertices are found by its first index and
  // count.
  auto vertices = RenderRecorder::Instance().quadVertices().subspan(d.firstVertex, d.vertexCount);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vertices[i].position, corners[i]);
    EXPECT_EQ(vertices[i].uv0, Vector3(corners[i].x, corners[i].y, 0));
    EXPECT_EQ(vertices[i].uv1, rays[i]);
  }
  // The projection maps the unit square onto the whole target.
  const Vector3 far = d.projection.MultiplyPoint(Vector3(1, 1, 0));
  EXPECT_NEAR(far.x, 1, 1e-6f);
  EXPECT_NEAR(far.y, 1, 1e-6f);
}

TEST_F(GLTest, MisuseIsRefusedWithALogLineAndPartQuadsAreDropped) {
  LogCapture log;
  // Five wrong calls in a row, each expected to log one error and record nothing.
  GL::PopMatrix();
  GL::End();
  GL::Vertex3(0, 0, 0);
  GL::Begin(4);
  GL::MultiTexCoord2(2, 0, 0);
  EXPECT_EQ(log.Count(LogType::Error), 5u);
  EXPECT_TRUE(RenderRecorder::Instance().draws().empty());

  GL::Begin(GL::QUADS);
  GL::Begin(GL::QUADS);
  // Six vertices make one whole quad and two left over, so four are kept. This block raises the
  // error count from 5 to 7.
  for (int i = 0; i < 6; ++i) GL::Vertex3(float(i), 0, 0);
  GL::End();
  EXPECT_EQ(log.Count(LogType::Error), 7u);
  auto draws = RenderRecorder::Instance().draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertexCount, 4u);
  EXPECT_EQ(draws[0].material, nullptr) << "no pass was set this frame";

  // This material lives on the stack with no shared_ptr owner, and SetPass refuses it.
  Material unshared(Shader::Find("Unlit/Texture"));
  EXPECT_FALSE(unshared.SetPass(0));
  EXPECT_FALSE(std::make_shared<Material>(nullptr)->SetPass(-1));
}
