/*
 * Plays clips by name on audio sources that all sit on one child object, made on demand. Looping
 * sources are held one per name, and one-shots in a queue per name with the oldest in front, so
 * finished ones can be recycled. PlayInternal is the common way in for scripts and for the music
 * playlist, and it fetches clips through clipCache. Waiting for clip data and fading out are
 * coroutines on this component; they hold sources as Refs because a source may be destroyed
 * between frames.
 */
#include "sound/SoundManager.h"

#include <iterator>
#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "foundation/Logger.h"
#include "resources/BundleManager.h"

namespace {

// A one-shot of a name is not stacked on one that started less than this long ago.
constexpr float kMinRestartSeconds = 0.1f;

}  // namespace

// The playlist only stores the reference here, so passing the unfinished object is fine. The
// newest manager becomes the instance.
SoundManager::SoundManager() : musicQueue(std::make_unique<Vantor::Sound::QueueMusic>(*this)) { instance = this; }

SoundManager::~SoundManager() {
  // A manager created later may have taken the place, and its entry must stay.
  if (instance == this) instance = nullptr;
}

void SoundManager::Start() { EnsureSoundRoot(); }

void SoundManager::OnDestroy() {
  Clear();
  if (engine::GameObject* root = soundRoot.get()) engine::Object::Destroy(root);
  soundRoot.Reset();
}

engine::GameObject* SoundManager::EnsureSoundRoot() {
  if (engine::GameObject* root = soundRoot.get()) return root;
  // Also made on first need: scripts may play a sound before this component's first frame.
  engine::GameObject* root = engine::GameObject::Create("Sound");
  root->transform()->SetParent(transform(), false);
  soundRoot = root;
  return root;
}

void SoundManager::SetSoundEnable(bool enable) {
  if (enable == soundEnable_) return;
  soundEnable_ = enable;
  // One-shots still playing at the front of their queue and the current music track survive this.
  if (!enable) ClearLoopsAndStopped();
}

void SoundManager::SetMusicEnable(bool enable) {
  if (enable == musicEnable_) return;
  musicEnable_ = enable;
  if (enable) {
    musicQueue->Resume();
  } else {
    // Pause keeps the list, which lets Resume start it again once music is enabled.
    musicQueue->Pause();
  }
}

void SoundManager::Play(const std::string& name, bool loop, float volume, bool single) {
  // The sound switch is tested here and not in PlayInternal, so the playlist, which calls that
  // directly, still plays with sounds off.
  if (soundEnable_) PlayInternal(name, loop, volume, single);
}

void SoundManager::Warm(const std::string& name) {
  if (soundEnable_) GetClip(name);
}

std::shared_ptr<engine::AudioClip> SoundManager::GetClip(const std::string& name) {
  auto cached = clipCache.find(name);
  if (cached != clipCache.end() && cached->second != nullptr) return cached->second;
  std::shared_ptr<engine::AudioClip> clip = BundleManager::Instance().GetAsset<engine::AudioClip>(name);
  // A missing clip is not cached, so each request looks for it again and logs again.
  if (clip == nullptr) {
    Logger::LogWarning("Sound does not exist: " + name);
    return nullptr;
  }
  clipCache[name] = clip;
  return clip;
}

engine::AudioSource* SoundManager::PlayInternal(const std::string& name, bool loop, float volume, bool single) {
  std::shared_ptr<engine::AudioClip> clip = GetClip(name);
  if (clip == nullptr) return nullptr;

  if (loop) {
    // A name loops at most once; a second request starts nothing and gives null.
    if (loopSources.contains(name)) return nullptr;
    engine::AudioSource* source = StartSource(volume, true, clip);
    loopSources[name] = source;
    return source;
  }

  std::deque<engine::Ref<engine::AudioSource>>& queue = oneShotSources[name];
  engine::AudioSource* reuse = nullptr;
  // Walks from the oldest source, keeping the last stopped one for reuse. With A and B stopped and
  // C playing at 0.5 s, A is destroyed, B is restarted and the queue becomes C, B. With C at 0.05
  // s, or with `single`, B is destroyed as well and nothing starts.
  while (!queue.empty()) {
    engine::AudioSource* head = queue.front().get();
    if (head == nullptr) {  // destroyed from outside: nothing to recycle
      queue.pop_front();
      continue;
    }
    if (head->isPlaying()) {
      if (single || head->time() < kMinRestartSeconds) {
        // The source was already taken out of the queue, so nothing else would destroy it.
        DestroySource(reuse);
        return nullptr;
      }
      break;
    }
    DestroySource(reuse);
    queue.pop_front();
    reuse = head;
  }

  if (reuse == nullptr) {
    reuse = StartSource(volume, false, clip);
  } else {
    // Clip and loop flag are unchanged, since the queue belongs to this name and holds one-shots
    // only; just the volume may differ.
    reuse->SetVolume(volume);
    reuse->Play();
  }
  // StartSource gives null for a clip whose load failed, and that must not enter the queue.
  if (reuse != nullptr) queue.push_back(reuse);
  return reuse;
}

engine::AudioSource* SoundManager::StartSource(float volume, bool loop,
                                               const std::shared_ptr<engine::AudioClip>& clip) {
  const engine::AudioDataLoadState state = clip->loadState();
  switch (state) {
    case engine::AudioDataLoadState::Loaded: {
      engine::AudioSource* source = CreateSource(volume, loop, clip);
      source->Play();
      return source;
    }
    case engine::AudioDataLoadState::Unloaded:
    case engine::AudioDataLoadState::Loading: {
      engine::AudioSource* source = CreateSource(volume, loop, clip);
      // The caller gets the source at once, though it stays silent until WaitPlay sees the data
      // loaded.
      StartCoroutine(WaitPlay(source, clip));
      return source;
    }
    case engine::AudioDataLoadState::Failed:
      break;
  }
  Logger::LogWarning("Clip cannot play: " + clip->name() + ". State: " + engine::AudioDataLoadStateName(state));
  return nullptr;
}

engine::AudioSource* SoundManager::CreateSource(float volume, bool loop,
                                                const std::shared_ptr<engine::AudioClip>& clip) {
  auto* source = EnsureSoundRoot()->AddComponent<engine::AudioSource>();
  source->SetPlayOnAwake(false);
  source->SetVolume(volume);
  source->SetLoop(loop);
  source->SetClip(clip);
  return source;
}

// Checks the load state once per frame. The clip is held by shared pointer, so it outlives a
// cleared cache while this waits.
engine::Routine SoundManager::WaitPlay(engine::Ref<engine::AudioSource> source,
                                       std::shared_ptr<engine::AudioClip> clip) {
  while (true) {
    const engine::AudioDataLoadState state = clip->loadState();
    if (state == engine::AudioDataLoadState::Loaded) {
      if (engine::AudioSource* s = source.get()) s->Play();
      co_return;
    }
    if (state == engine::AudioDataLoadState::Failed) {
      Logger::LogWarning("Clip failed to load: " + clip->name());
      co_return;
    }
    if (state == engine::AudioDataLoadState::Unloaded) clip->LoadAudioData();
    if (!source) {
      Logger::LogWarning("Sound destroyed: " + clip->name());
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

// Accepts null, so callers can pass the target of a Ref without checking whether it still exists.
void SoundManager::DestroySource(engine::AudioSource* source) {
  if (source == nullptr) return;
  source->Stop();
  source->SetClip(nullptr);
  engine::Object::Destroy(source);
}

void SoundManager::UnloadClipData(const std::string& name) {
  auto it = clipCache.find(name);
  // Only the audio data goes. The clip stays cached, and a later play finds it unloaded and loads
  // it again through WaitPlay.
  if (it != clipCache.end() && it->second != nullptr) it->second->UnloadAudioData();
}

void SoundManager::Stop(const std::string& name) {
  if (auto it = oneShotSources.find(name); it != oneShotSources.end()) {
    for (const engine::Ref<engine::AudioSource>& source : it->second) DestroySource(source.get());
    oneShotSources.erase(it);
  } else if (auto loop = loopSources.find(name); loop != loopSources.end()) {
    DestroySource(loop->second.get());
    loopSources.erase(loop);
  }
  UnloadClipData(name);
}

// More than a read: stopped or vanished one-shots at the front of the queue are removed until a
// playing one is found. Without one, the loop of that name is the answer, or null.
engine::AudioSource* SoundManager::GetSound(const std::string& name) {
  if (auto it = oneShotSources.find(name); it != oneShotSources.end()) {
    std::deque<engine::Ref<engine::AudioSource>>& queue = it->second;
    while (!queue.empty()) {
      engine::AudioSource* head = queue.front().get();
      if (head != nullptr && head->isPlaying()) return head;
      if (head != nullptr) engine::Object::Destroy(head);
      queue.pop_front();
    }
  }
  auto loop = loopSources.find(name);
  return loop != loopSources.end() ? loop->second.get() : nullptr;
}

engine::RoutineHandle SoundManager::FadeOut(const std::string& name) { return StartCoroutine(FadeOutInternal(name)); }

// Takes the name by value, because the coroutine outlives the caller's string.
engine::Routine SoundManager::FadeOutInternal(std::string name) {
  const engine::Ref<engine::AudioSource> source = GetSound(name);
  while (true) {
    engine::AudioSource* s = source.get();
    if (s == nullptr || s->volume() <= 0.0f) {
      // Also reached when no source was found, so the clip's data is unloaded in that case too.
      Stop(name);
      co_return;
    }
    // Volume falls by one per second whatever the frame rate: from 0.5 the fade takes about half a
    // second.
    s->SetVolume(s->volume() - engine::Time::deltaTime());
    co_await engine::NextFrame{};
  }
}

void SoundManager::PlayBkMusic(const std::string& name, float gap) {
  // With music off the list is only stored, and SetMusicEnable(true) starts it later through
  // Resume.
  musicQueue->Play({name}, gap, false, musicEnable_);
}

void SoundManager::PlayBkMusic2(const std::string& name1, const std::string& name2, float gap, bool shuffle) {
  musicQueue->Play({name1, name2}, gap, shuffle, musicEnable_);
}

void SoundManager::StopBkMusic() { musicQueue->Stop(); }

void SoundManager::Clear() {
  for (auto& [name, source] : loopSources) DestroySource(source.get());
  loopSources.clear();
  for (auto& [name, queue] : oneShotSources) {
    for (const engine::Ref<engine::AudioSource>& source : queue) DestroySource(source.get());
  }
  oneShotSources.clear();
  clipCache.clear();
  musicQueue->Stop();
}

void SoundManager::ClearLoopsAndStopped() {
  // The music track is an ordinary source under its own name, so it has to be recognised by that
  // name and spared below.
  const std::optional<std::string> active = musicQueue->GetActiveName();

  std::unordered_map<std::string, engine::Ref<engine::AudioSource>> kept;
  for (auto& [name, source] : loopSources) {
    if (active && name == *active) {
      // A Ref whose source is gone is dropped even for the active name.
      if (source) kept.emplace(name, source);
    } else {
      DestroySource(source.get());
    }
  }
  loopSources = std::move(kept);

  for (auto it = oneShotSources.begin(); it != oneShotSources.end();) {
    if (active && it->first == *active) {
      ++it;
      continue;
    }
    std::deque<engine::Ref<engine::AudioSource>>& queue = it->second;
    // Trims only up to the first playing source: stopped, playing, stopped leaves playing,
    // stopped.
    while (!queue.empty()) {
      engine::AudioSource* head = queue.front().get();
      if (head != nullptr && head->isPlaying()) break;
      DestroySource(head);
      queue.pop_front();
    }
    // Erasing invalidates the iterator, so the loop continues from the one erase returns. A name
    // whose queue is empty loses its entry.
    it = queue.empty() ? oneShotSources.erase(it) : std::next(it);
  }
}
