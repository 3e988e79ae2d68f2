/*
 * Runs sdl::SdlAudio against SDL's dummy driver and against a driver name that does not exist, so
 * no sound hardware is needed. SDL_AUDIODRIVER selects the driver and must be set before the
 * SdlAudio is constructed; because the environment belongs to the whole process, the last test
 * puts "dummy" back. Playable sounds are generated as WAV files in a temporary folder, and volumes
 * are read back as integers up to 128. Failure cases capture the log and count its lines, so
 * repeated messages fail the test as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/TempDir.h"
#include "platform/Log.h"
#include "platform/sdl/SdlAudio.h"

using namespace platform;

namespace {

// A short 16-bit mono sine as a WAV file.
std::string WriteWav(const std::filesystem::path& dir, const std::string& name, double seconds) {
  const int rate = 22050;
  const int n = static_cast<int>(rate * seconds);
  std::vector<int16_t> pcm(static_cast<size_t>(n));
  // The sine peaks at 8000, about a quarter of the 16-bit range.
  for (int i = 0; i < n; ++i) pcm[static_cast<size_t>(i)] = static_cast<int16_t>(8000 * std::sin(i * 0.1));
  // Copies the integer's bytes as they lie in memory, which matches WAV's little-endian fields on
  // a little-endian host.
  auto put32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  std::string path = (dir / name).string();
  std::ofstream f(path, std::ios::binary);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36. Two seconds give 44100 samples, so 36 + 88200 = 88236.
  put32(f, 36 + n * 2);
  f.write("WAVEfmt ", 8);
  put32(f, 16);
  put16(f, 1);
  put16(f, 1);
  put32(f, rate);
  put32(f, rate * 2);
  put16(f, 2);
  put16(f, 16);
  f.write("data", 4);
  put32(f, static_cast<uint32_t>(n * 2));
  f.write(reinterpret_cast<const char*>(pcm.data()), n * 2);
  return path;
}

struct TempDir {
  // Must stay declared before path, which is initialised from it.
  testing_support::TempDir dir;
  std::filesystem::path path{dir.path()};
};

}  // namespace

TEST(SdlAudio, PlaysEffectsAndMusicAndMutesEachSource) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir;
  std::string wav = WriteWav(dir.path, "tick.wav", 2.0);
  sdl::SdlAudio a;
  ASSERT_TRUE(a.Available());
  SoundId tick = a.LoadSound(wav);
  EXPECT_EQ(a.LoadSound(wav), tick);  // loaded once
  int ch = a.PlaySound(tick, 0.5f, true);
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(a.ChannelPlaying(ch));
  // Half of 128.
  EXPECT_EQ(a.ChannelVolume(ch), 64);

  a.SetSoundMuted(true);
  EXPECT_TRUE(a.SoundMuted());
  EXPECT_EQ(a.ChannelVolume(ch), 0);
  EXPECT_TRUE(a.ChannelPlaying(ch));  // a muted loop keeps going silently...
  int ch2 = a.PlaySound(tick, 1.0f, false);
  ASSERT_GE(ch2, 0);
  EXPECT_EQ(a.ChannelVolume(ch2), 0);  // ...and new effects start silent
  a.SetSoundMuted(false);
  EXPECT_EQ(a.ChannelVolume(ch), 64);  // ...so unmuting brings each back at its own volume
  EXPECT_EQ(a.ChannelVolume(ch2), 128);
  a.StopChannel(ch);
  EXPECT_FALSE(a.ChannelPlaying(ch));

  SoundId music = a.LoadMusic(wav);
  // The same file loaded both ways gets two ids, so an id also tells effect from music.
  EXPECT_NE(music, tick);
  EXPECT_EQ(a.PlaySound(music), -1);  // a music id is not an effect
  a.PlayMusic(music, 0.25f, true);
  EXPECT_TRUE(a.MusicPlaying());
  EXPECT_EQ(a.MusicVolume(), 32);
  a.SetMusicMuted(true);
  EXPECT_EQ(a.MusicVolume(), 0);
  EXPECT_EQ(a.ChannelVolume(ch2), 128);  // effects are a separate source
  a.SetMusicMuted(false);
  EXPECT_EQ(a.MusicVolume(), 32);
  a.StopMusic();
  EXPECT_FALSE(a.MusicPlaying());
}

TEST(SdlAudio, BadFilesAndIdsAreHarmless) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir;
  std::string junk = (dir.path / "junk.ogg").string();
  std::ofstream(junk) << "not a sound";
  sdl::SdlAudio a;
  ASSERT_TRUE(a.Available());
  Log::StartCapture();
  SoundId bad = a.LoadSound(junk);
  EXPECT_EQ(a.LoadSound(junk), bad);  // reported once, not at every play
  EXPECT_EQ(a.PlaySound(bad), -1);
  EXPECT_EQ(a.PlaySound(12345), -1);
  EXPECT_EQ(a.PlaySound(-1), -1);
  a.PlayMusic(a.LoadMusic((dir.path / "missing.ogg").string()));
  a.StopChannel(999);
  a.PlaySound(a.LoadSound(WriteWav(dir.path, "ok.wav", 0.1)), NAN);
  auto lines = Log::StopCapture();
  // One line for junk.ogg and one for missing.ogg; the unknown ids, the unknown channel and the
  // NaN volume add none.
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_FALSE(a.MusicPlaying());
}

TEST(SdlAudio, WithoutASoundDeviceTheGameRunsSilent) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // Capture starts before construction so that messages from opening the device are counted, and
  // the inner block destroys the object before capture stops.
  Log::StartCapture();
  {
    sdl::SdlAudio a;
    EXPECT_FALSE(a.Available());
    SoundId s = a.LoadSound("sounds/tap.ogg");
    EXPECT_EQ(a.LoadSound("sounds/tap.ogg"), s);
    EXPECT_EQ(a.PlaySound(s), -1);
    a.PlayMusic(a.LoadMusic("music/theme.ogg"));
    a.SetSoundMuted(true);
    EXPECT_TRUE(a.SoundMuted());  // settings still hold
    EXPECT_FALSE(a.MusicPlaying());
  }
  auto lines = Log::StopCapture();
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // One line covers the whole run: loading and playing without a device add nothing to the log.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("running silent"), std::string::npos);
}
