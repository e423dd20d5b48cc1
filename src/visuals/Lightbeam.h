#pragma once
// A two-sided light beam that fades along its length: an outer and an inner side of square rings, built
// into the shared mesh of the object's mesh filter from a settings asset.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "visuals/LightbeamSettings.h"

class Lightbeam : public engine::Behaviour {
 public:
  std::shared_ptr<LightbeamSettings> Settings;

  // The settings' values (0 without settings; setting without settings does nothing).
  float RadiusTop() const { return Settings ? Settings->RadiusTop : 0.0f; }
  void SetRadiusTop(float v) { if (Settings) Settings->RadiusTop = v; }
  float RadiusBottom() const { return Settings ? Settings->RadiusBottom : 0.0f; }
  void SetRadiusBottom(float v) { if (Settings) Settings->RadiusBottom = v; }
  float Length() const { return Settings ? Settings->Length : 0.0f; }
  void SetLength(float v) { if (Settings) Settings->Length = v; }
  int Subdivisions() const { return Settings ? Settings->Subdivisions : 0; }
  void SetSubdivisions(int v) { if (Settings) Settings->Subdivisions = v; }
  int SubdivisionsHeight() const { return Settings ? Settings->SubdivisionsHeight : 0; }
  void SetSubdivisionsHeight(int v) { if (Settings) Settings->SubdivisionsHeight = v; }

  // The beam is built once, before the first frame, from the settings the scene gave it.
  void Start() override { GenerateBeam(); }

  // Rebuilds the filter's shared mesh (made when missing). Without settings, or with fewer than one
  // subdivision around or along the beam, it logs and leaves the mesh as it was.
  void GenerateBeam();

  // One side: 0 outer, 1 inner.
  std::shared_ptr<engine::Mesh> BuildBeamSide(int side) const;
  // A point of ring k at angle theta (radians) and radius r: rings are squares with corners at distance r.
  engine::Vector3 GetRingPoint(int k, float theta, float radius) const;
  // Lengyel's tangents from positions, UVs and normals; w is the handedness.
  static void CalculateTangents(engine::Mesh& mesh);

  // Field "Settings": an object {"RadiusTop", "RadiusBottom", "Length", "Subdivisions", "SubdivisionsHeight"}.
  void ReadSavedFields(const engine::SavedFields& fields) override;
};
