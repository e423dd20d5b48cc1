/*
 * Drives a progress bar from two sides: calls that change the fill and a light moved every frame.
 * The first LateUpdate that finds a container measures the bar, and until then SetProcess drops
 * what it is given. SetProcess and IncreaseStepProcess both end in PlaceFilled, while LateUpdate
 * reads the same filledWidth, so the sweep follows the fill without being told.
 */
#include "startup/LoginProcess.h"

#include "engine/assets/SavedFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIWidget.h"

void LoginProcess::Awake() {
  // A 1536 by 2048 screen gives 1.33 and gets the narrow view; 1080 by 1920 gives 1.78 and is left
  // alone.
  const float ratio = static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
  if (ratio > kWideScreenRatio) return;
  if (!mainCamera) {
    if (engine::GameObject* tagged = engine::GameObject::FindWithTag("MainCamera")) {
      mainCamera = tagged->GetComponent<engine::Camera>();
    }
  }
  if (engine::Camera* camera = mainCamera.get()) camera->SetFieldOfView(kWideScreenFieldOfView);
}

void LoginProcess::LateUpdate() {
  if (barWidth == 0) {
    if (engine::UIWidget* container = processContainer.get()) {
      barWidth = container->width();
      // Half the width is taken off because the container's position is treated as its middle.
      barStart = container->transform()->localPosition() - engine::Vector3(static_cast<float>(barWidth) * 0.5f, 0, 0);
    }
    if (engine::UISprite* filled = processUI.get()) filled->transform()->SetLocalPosition(barStart);
    if (engine::Transform* light = processLight.get()) light->SetLocalPosition(barStart);
  }
  // The light speeds up as it goes and takes longer over a longer unfilled rest.
  sweepTimer += engine::Time::deltaTime() * (0.1f * sweepFraction * sweepFraction + 0.02f);
  // With a bar of 600 and 200 filled the divisor is 0.08, so a sweep ends once the timer passes
  // 0.072; a full bar divides by 0.04 alone.
  sweepFraction = sweepTimer / ((static_cast<float>(barWidth) - filledWidth) * 0.0001f + 0.04f);
  if (sweepFraction <= 0.9f) {
    if (engine::Transform* light = processLight.get()) {
      light->SetLocalPosition(
          engine::Vector3(barStart.x + (sweepFraction + 0.05f) * filledWidth, barStart.y, barStart.z));
    }
  } else {
    sweepTimer = 0.0f;
    sweepFraction = 0.0f;
  }
}

void LoginProcess::SetProcess(float fraction) {
  if (barWidth == 0) return;
  filledWidth = static_cast<float>(barWidth) * fraction;
  if (engine::UISprite* filled = processUI.get()) {
    filled->SetType(fraction < kSlicedFrom ? engine::UISprite::Type::Simple : engine::UISprite::Type::Sliced);
  }
  PlaceFilled();
}

void LoginProcess::IncreaseStepProcess() {
  filledWidth += 2.0f;
  PlaceFilled();
}

void LoginProcess::PlaceFilled() {
  if (engine::GameObject* effect = processEffect.get()) {
    // No barStart is added here: the offset counts from the origin of the effect's parent.
    effect->transform()->SetLocalPosition(engine::Vector3(filledWidth, 0, 0));
  }
  if (engine::UISprite* filled = processUI.get()) filled->SetWidth(engine::Mathf::SaturatingToInt(filledWidth));
}

void LoginProcess::ReadSavedFields(const engine::SavedFields& fields) {
  processContainer = fields.GetComponent<engine::UIWidget>("processContainer");
  processUI = fields.GetComponent<engine::UISprite>("processUI");
  processEffect = fields.GetGameObject("processEffect");
  processLight = fields.GetComponent<engine::Transform>("processLight");
}
