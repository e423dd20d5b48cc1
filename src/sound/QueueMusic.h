#pragma once
// The background-music playlist: track names played one after another in a loop through the sound service
// (one-shot sources of each track's name at the music volume), with a pause between tracks.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"

class SoundManager;

namespace Vantor::Sound {

class QueueMusic {
 public:
  // The playlist's routines run on `owner`, which creates and outlives it.
  explicit QueueMusic(SoundManager& owner);

  // Starts `names` (playing at once when `start`); asking for the list already set changes nothing. With
  // `shuffle`, a list of two or more names may start with its second name.
  void Play(std::vector<std::string> names, float gap, bool shuffle, bool start);
  // Pause, then forget the list.
  void Stop();
  // Ends the routine and fades the current track out; the list stays, with no current track.
  void Pause();
  // Starts the list again from its first name when one is set and nothing runs.
  void Resume();
  // The current track, or none.
  std::optional<std::string> GetActiveName() const;
  void StopPlaylistRoutine();
  // Fades `previous` out (when given), then plays the list for ever.
  engine::Routine FadeOutStart(std::optional<std::string> previous);

  const std::optional<std::vector<std::string>>& names() const { return names_; }
  float gap() const { return gap_; }
  int32_t index() const { return index_; }
  bool running() const { return routine_.valid() && !routine_.done(); }

  // Value in [0, 1] that decides the shuffle; tests replace it.
  std::function<float()> random;

 private:
  SoundManager& owner_;
  std::optional<std::vector<std::string>> names_;
  float gap_ = 0;
  int32_t index_ = -1;
  engine::RoutineHandle routine_;
};

}  // namespace Vantor::Sound
