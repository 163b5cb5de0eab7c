// KestrunMusic: the game's one music track and the cross-fade from one track to the next.
#pragma once

#include <functional>
#include <string>

class XMusic;

// A change of music fades the old track down to 0 and the new one up to the music volume,
// both at FadeRate volume units per second. The track "name" is the file
// "sounds/<name>.ogg" of the application folder.
class KestrunMusic {
 public:
  static constexpr float FadeRate = 50.0f;

  // The music service; null (no music) makes every call do nothing but keep the fields.
  using MusicSource = std::function<XMusic*()>;
  // The volume a fade-in ends at ("Music.Volume").
  using VolumeSource = std::function<int()>;

  KestrunMusic(MusicSource music, VolumeSource volume);

  // The same name as the current track: nothing. While a track plays the new one waits
  // for the fade-out; with none playing it opens at volume 0 and fades in.
  void Play(const std::string& name);
  // Runs the fade by seconds.
  void Update(float seconds);

  // The path handed to XMusic::Open for a track name.
  static std::string TrackPath(const std::string& name);

  const std::string& CurrentMusic() const { return m_CurrentMusic; }
  const std::string& NextMusic() const { return m_NextMusic; }
  bool IsFadingOut() const { return m_FadingOut; }
  bool IsFadingIn() const { return m_FadingIn; }
  float FadeVolume() const { return m_FadeVolume; }

 private:
  void Start(XMusic* music);

  MusicSource m_Music;
  VolumeSource m_Volume;
  std::string m_CurrentMusic;
  std::string m_NextMusic;
  bool m_FadingOut = false;
  bool m_FadingIn = false;
  float m_FadeVolume = 0.0f;
};
