#include "platform_bridges/ImageSyncTask.h"

#include "engine/core/GameObject.h"
#include "platform_bridges/ImageDownloader.h"

void ImageSyncTask::DownloadImage(int64_t uid, const std::string& serverIcon, const std::string& localFilePath) {
  if (serverIcon.empty() || localFilePath.empty()) return;
  PostJob(SyncJob{uid, true, serverIcon, localFilePath});
}

void ImageSyncTask::UploadImage(int64_t uid, const std::string& localFilePath) {
  if (localFilePath.empty()) return;
  PostJob(SyncJob{uid, false, "", localFilePath});
}

void ImageSyncTask::PostJob(const SyncJob& job) {
  engine::GameObject* main = engine::GameObject::Find(kWorkerObject);
  if (main == nullptr) return;
  // The job is a structure, which a named message cannot carry: it goes straight to the components that
  // answer "SyncImageWithServer".
  for (ImageDownloader* worker : main->GetComponents<ImageDownloader>()) worker->SyncImageWithServer(&job);
}
