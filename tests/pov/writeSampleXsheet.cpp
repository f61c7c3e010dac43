// Writes a small Xsheet with the program's own writer, for the POV-Ray check.
#include <cstdio>

#include "PhonemeFile.h"
#include "ProjectFile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s Phonem.txt xsheet.txt\n", argv[0]);
    return 2;
  }
  std::vector<PhonemeShape> table;
  if (ReadPhonemeFile(argv[1], table) != 0) return 1;
  Pdata track;
  track.Append(0, 0);
  track.Append(12, 1);
  track.Append(30, 7);
  return WriteProjectFile(argv[2], "speech/talk.wav", 25.0f, 50, track, table);
}
