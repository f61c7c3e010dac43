// Writes the recordings of the exchange session into a folder: talk.wav as ffmpeg writes WAVE
// files (a LIST chunk before the data) and talk.flac, the same two seconds of speech-like noise.
#include <cstdio>
#include <random>
#include <string>

#include "recordingFixtures.h"
#include "testFiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_recordings FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-12000, 12000);
  std::vector<std::int16_t> samples(2 * 44100);
  for (std::int16_t& s : samples) s = static_cast<std::int16_t>(noise(random));
  WriteFile(folder + "/talk.wav", RiffWave({{"fmt ", FmtBody(1, 1, 44100, 16)},
                                            {"LIST", InfoListBody()},
                                            {"data", Int16Bytes(samples)}}));
  return WriteEncoded(folder + "/talk.flac", "flac", 1, 44100, samples) ? 0 : 1;
}
