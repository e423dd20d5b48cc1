#pragma once
// Scene tool that shows many mesh-frame players at once: Expand fills a lattice of copies of templates
// picked at random, each looping one animation; Clear destroys them. (The original offered both as
// on-screen buttons; the engine here has no immediate-mode GUI, so they are methods.)
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

class MatrixLoader : public engine::Behaviour {
 public:
  enum class Anim : uint8_t { idle, attack, run, die };

  int _xCount = 30;
  int _yCount = 1;
  int _zCount = 30;
  std::vector<std::shared_ptr<engine::ObjectTemplate>> _prefabs;
  engine::Vector3 _posStart;
  float _unitSpace = 1.0f;
  Anim _anim = Anim::run;
  bool _randomStart = false;

  static std::string_view AnimName(Anim anim);
  // x | y << 10 | z << 20, or -1 when a part is 1024 or more.
  static int32_t Key(int x, int y, int z);

  void Expand();
  void Clear();
  // "Clear" is offered while copies exist.
  bool HasCopies() const { return !copies_.empty(); }
  const std::multimap<int32_t, engine::Ref<engine::GameObject>>& copies() const { return copies_; }

  // Fields "_xCount", "_yCount", "_zCount", "_prefabs" (template references), "_posStart", "_unitSpace",
  // "_anim" (0 idle, 1 attack, 2 run, 3 die), "_randomStart".
  void ReadSavedFields(const engine::SavedFields& fields) override;

 private:
  // Keys of parts of 1024 and more all read -1; every copy is still kept so Clear can reach it.
  std::multimap<int32_t, engine::Ref<engine::GameObject>> copies_;
};
