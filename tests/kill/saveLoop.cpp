// Saves a 129,600-key project over and over with the program's own writer, for the kill test:
//   saveLoop Phonem.txt take.txt prepare   writes the first version
//   saveLoop Phonem.txt take.txt loop      alternates two versions until killed
//   saveLoop Phonem.txt take.txt check     0 when take.txt is one of the two versions, whole
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "PhonemeFile.h"
#include "ProjectFile.h"

namespace {

constexpr int kKeys = 129600;

int Save(const std::string& path, const std::vector<PhonemeShape>& table, int version) {
  Pdata track;
  const int phonemes = static_cast<int>(table.size());
  for (int f = 0; f < kKeys; ++f) track.Append(f, (f + version) % phonemes);
  return WriteProjectFile(path, "talk.wav", 24.0f, kKeys, track, table);
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s Phonem.txt take.txt prepare|loop|check\n", argv[0]);
    return 2;
  }
  std::vector<PhonemeShape> table;
  if (ReadPhonemeFile(argv[1], table) != 0 || table.empty()) return 2;
  const std::string path = argv[2];
  if (std::strcmp(argv[3], "prepare") == 0) return Save(path, table, 0);
  if (std::strcmp(argv[3], "loop") == 0) {
    for (int version = 1;; version ^= 1) {
      if (Save(path, table, version) != 0) return 1;
    }
  }
  const std::string saved = Contents(path);
  const std::string reference = path + ".reference";
  for (int version : {0, 1}) {
    if (Save(reference, table, version) != 0) return 2;
    const bool same = Contents(reference) == saved;
    std::remove(reference.c_str());
    if (same) return 0;
  }
  return 1;
}
