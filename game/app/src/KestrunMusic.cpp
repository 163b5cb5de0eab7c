// The music track and its cross-fade.
#include "game/KestrunMusic.h"

#include <utility>

#include "foundation/Paths.h"
#include "interfaces/XMusic.h"

// Changes music through two fades in turn, stepped by Update. Play starts a track at once when
// none is current; otherwise it parks the name, and Update swaps it in at volume 0. The callbacks
// are asked at each use, so fades advance even without a music service.
KestrunMusic::KestrunMusic(MusicSource music, VolumeSource volume)
    : m_Music(std::move(music)), m_Volume(std::move(volume)) {}

std::string KestrunMusic::TrackPath(const std::string& name) {
  return AppPath("sounds/%s.ogg", name.c_str());
}

void KestrunMusic::Start(XMusic* music) {
  if (!music) return;
  music->SetVolume(0);
  music->Open(TrackPath(m_CurrentMusic).c_str());
  music->Play(true);
}

void KestrunMusic::Play(const std::string& name) {
  if (name == m_CurrentMusic) return;
  if (!m_CurrentMusic.empty()) {
    // A further request during the fade-out replaces the waiting name.
    m_NextMusic = name;
    m_FadingOut = true;
    return;
  }
  m_FadingIn = true;
  m_CurrentMusic = name;
  Start(m_Music ? m_Music() : nullptr);
}

void KestrunMusic::Update(float seconds) {
  XMusic* music = m_Music ? m_Music() : nullptr;
  // Tested before m_FadingIn, which may still be set: a track interrupted at volume 40 sinks from
  // there in 0.8 seconds.
  if (m_FadingOut) {
    m_FadeVolume -= seconds * FadeRate;
    if (m_FadeVolume <= 0.0f) {
      // The fade-in starts from the bottom, not from below it.
      m_FadeVolume = 0.0f;
      m_FadingOut = false;
      m_FadingIn = true;
      m_CurrentMusic = m_NextMusic;
      m_NextMusic.clear();
      Start(music);
    } else if (music) {
      music->SetVolume(static_cast<int>(m_FadeVolume));
    }
  } else if (m_FadingIn) {
    const int target = m_Volume ? m_Volume() : 0;
    // From 0 to a target of 80 takes 1.6 seconds.
    m_FadeVolume += seconds * FadeRate;
    if (m_FadeVolume >= static_cast<float>(target)) {
      m_FadeVolume = static_cast<float>(target);
      m_FadingIn = false;
      if (music) music->SetVolume(target);
    } else if (music) {
      music->SetVolume(static_cast<int>(m_FadeVolume));
    }
  }
}
