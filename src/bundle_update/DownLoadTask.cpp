#include "bundle_update/DownLoadTask.h"

#include <memory>

#include "bundle_update/DecodeCoroutine.h"
#include "engine/log/Log.h"
#include "engine/web/WebRequest.h"
#include "foundation/Logger.h"
#include "resources/NameRule.h"
#include "resources/ResManager.h"

engine::Routine DownLoadTask::RunInpack(std::string bundle, Vantor::Callback<const std::string&> completion) {
  if (!Vantor::IsSafeResourceName(bundle)) {
    Logger::LogError("Refused to copy a bundle with an unsafe name: " + Vantor::PrintableName(bundle));
    co_return;
  }
  const std::string url = ResManager::GetInpackUrl(bundle);
  Logger::Log("run inpack obb: " + bundle);
  auto request = std::make_shared<engine::WebRequest>(engine::WebRequest::Get(url));
  request->Send();
  // Polled once per frame, like any wait object; the transfer runs on the web I/O thread.
  while (!request->isDone()) co_await engine::NextFrame{};
  if (request->result() != engine::WebRequestResult::Success) {
    engine::Log::Info("Fail load file:" + request->error());
    engine::Log::Error(request->error());
    co_return;
  }
  std::shared_ptr<Vantor::DecodeCoroutine> decode =
      Vantor::DecodeCoroutine::Create(request->data(), ResManager::GetLocalPath(bundle));
  request.reset();
  co_await decode;
  if (decode->Success()) {
    if (completion) completion(bundle);
    Logger::Log("Success to run inpack: " + bundle);
  } else {
    Logger::LogError("Failed to run inpack: " + bundle);
  }
}
