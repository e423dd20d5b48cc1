/*
 * Fills a box of cells with randomly chosen template copies and starts the chosen animation on
 * each copy that has a player. Expand records what it creates in copies_, which is what Clear
 * works from. A second Expand without a Clear adds another full set on top of the first.
 */
#include "visuals/MatrixLoader.h"

#include <algorithm>

#include "engine/assets/SavedFields.h"
#include "engine/core/Transform.h"
#include "foundation/MathUtils.h"
#include "visuals/MeshFramePlayer.h"

std::string_view MatrixLoader::AnimName(Anim anim) {
  switch (anim) {
    case Anim::idle:
      return "idle";
    case Anim::attack:
      return "attack";
    case Anim::run:
      return "run";
    case Anim::die:
      return "die";
  }
  return "run";
}

// Ten bits go to each part, so (3, 2, 1) gives 3 + 2048 + 1048576 = 1050627. The largest key is
// 2^30 - 1, so valid keys never turn negative and cannot meet the -1, which negative parts get as
// well.
int32_t MatrixLoader::Key(int x, int y, int z) {
  if (x < 0 || y < 0 || z < 0 || x >= 1024 || y >= 1024 || z >= 1024) return -1;
  return x | y << 10 | z << 20;
}

void MatrixLoader::Expand() {
  std::vector<std::shared_ptr<engine::ObjectTemplate>> templates;
  // Empty slots are dropped first, so a missing template leaves no holes in the lattice.
  for (const auto& t : _prefabs)
    if (t) templates.push_back(t);
  if (templates.empty()) return;
  engine::Transform* parent = transform();
  for (int x = 0; x < _xCount; ++x) {
    for (int y = 0; y < _yCount; ++y) {
      for (int z = 0; z < _zCount; ++z) {
        const int32_t n = static_cast<int32_t>(templates.size());
        // The clamp keeps the index inside the list whatever Random returns.
        const int32_t index = std::clamp(MathUtils::Random(n), 0, n - 1);
        const auto& pick = templates[static_cast<size_t>(index)];
        engine::GameObject* copy = pick->Instantiate(parent);
        if (copy == nullptr) continue;
        const engine::Vector3 cell(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        copy->transform()->SetPosition(_posStart + cell * _unitSpace);
        if (auto* player = copy->GetComponentInChildren<MeshFramePlayer>()) {
          player->SetLoop(true);
          player->Play(AnimName(_anim), _randomStart);
        }
        copies_.emplace(Key(x, y, z), copy);
      }
    }
  }
}

void MatrixLoader::Clear() {
  // A copy that was destroyed elsewhere reads as null here and is skipped.
  for (const auto& [key, copy] : copies_)
    if (engine::GameObject* object = copy.get()) engine::Object::Destroy(object);
  copies_.clear();
}

void MatrixLoader::ReadSavedFields(const engine::SavedFields& fields) {
  _xCount = fields.GetInt("_xCount", _xCount);
  _yCount = fields.GetInt("_yCount", _yCount);
  _zCount = fields.GetInt("_zCount", _zCount);
  if (fields.Has("_prefabs")) {
    _prefabs.clear();
    for (const auto& ref : fields.GetReferences("_prefabs", engine::ObjectTemplate::StaticClass()))
      _prefabs.push_back(engine::AssetCast<engine::ObjectTemplate>(ref.asset));
  }
  _posStart = fields.GetVector3("_posStart", _posStart);
  _unitSpace = fields.GetFloat("_unitSpace", _unitSpace);
  const int anim = fields.GetInt("_anim", static_cast<int>(_anim));
  // A number outside the enum keeps the present animation, so the cast cannot yield a value
  // without a name.
  if (anim >= 0 && anim <= 3) _anim = static_cast<Anim>(anim);
  _randomStart = fields.GetBool("_randomStart", _randomStart);
}
