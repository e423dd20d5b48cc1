#pragma once
// The process-wide factory of world sprites and owner of their materials: one base material per texture and
// shader, and per queue offset a raised-queue copy owned by its own batch (RectsGroup). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "foundation/CompactArray.h"
#include "visuals/RectsGroup.h"

class ImageRes;
class MySprite;
class SequentialSprite;
class SequentialSpriteGroup;

class SpriteManager {
 public:
  // The base material of one texture and shader and its batches, indexed by queue offset.
  class MaterialGroup {
   public:
    MaterialGroup(std::string_view shaderName, const ImageRes& image);
    MaterialGroup(const MaterialGroup&) = delete;
    MaterialGroup& operator=(const MaterialGroup&) = delete;

    // The live batch at that offset, made from a copy of the base material with its queue raised by offset.
    RectsGroup* GetGroup(int32_t offset);
    // No live batch is left (also when none was ever made).
    bool IsDestroyed() const;
    // Destroys the base material and every live batch.
    void Destroy();

    const std::shared_ptr<engine::Material>& material() const { return material_; }
    const Vantor::CompactArray<engine::Ref<RectsGroup>>& groups() const { return groups_; }

   private:
    std::shared_ptr<engine::Material> material_;
    Vantor::CompactArray<engine::Ref<RectsGroup>> groups_;
  };

  // Made on first use; scripts may replace it.
  static const std::shared_ptr<SpriteManager>& Instance();
  static void SetInstance(std::shared_ptr<SpriteManager> instance);

  // A new object "Sprite" with its sprite.
  MySprite* CreateSprite();
  // A new object "Seq" with its frame-sequence sprite.
  SequentialSprite* CreateSequentialSprite();
  // CreateSequentialSprite plus a frame-list group on the same object driving that sprite.
  SequentialSpriteGroup* CreateSequentialSpriteGroup();

  // The batch for an image drawn with a shader at a queue offset; null without an image.
  RectsGroup* GetRectsGroup(const std::shared_ptr<ImageRes>& image, std::string_view shaderName, int32_t offset);
  // That batch's material (mesh sprites share it without joining the batch).
  std::shared_ptr<engine::Material> GetMaterial(const std::shared_ptr<ImageRes>& image, std::string_view shaderName,
                                                int32_t offset);
  // After a scene load: forgets (and destroys) every material group whose batches are all gone.
  void ReleaseDestroyedGroups();

  // The texture id and the shader id (-1 for a shader that is not found) side by side: one key per pair,
  // whatever the ids.
  static uint64_t GetMaterialKey(const ImageRes& image, std::string_view shaderName);

  const std::unordered_map<uint64_t, std::unique_ptr<MaterialGroup>>& MaterialGroups() const { return materialGroups; }

 private:
  std::unordered_map<uint64_t, std::unique_ptr<MaterialGroup>> materialGroups;
};
