#include <gtest/gtest.h>

#include <vector>

#include "eval/sequenceCensus.h"

namespace {

// Shapes: 0 rest, 1 to 4 others.
struct CensusCase {
  const char* name;
  std::vector<int> truth;
  std::vector<int> keyed;
  // Per frame: 'r' right, 'e' an edge off, 's' substituted, 'i' inserted, 'd' deleted.
  const char* causes;
};

}  // namespace

TEST(SequenceCensus, chargesEachWrongFrameToAnEdgeOrAnEdit) {
  const CensusCase cases[] = {
      {"the same", {0, 1, 1, 2, 2, 0}, {0, 1, 1, 2, 2, 0}, "rrrrrr"},
      {"an edge a frame late", {0, 1, 1, 2, 2, 0}, {0, 1, 1, 1, 2, 0}, "rrrerr"},
      {"a run the keys lack", {0, 1, 1, 3, 2, 2, 0}, {0, 1, 1, 1, 2, 2, 0}, "rrrdrrr"},
      {"a run the truth lacks", {0, 1, 1, 1, 2, 2, 0}, {0, 1, 1, 4, 2, 2, 0}, "rrrirrr"},
      {"another shape", {0, 1, 1, 3, 3, 0}, {0, 1, 1, 4, 4, 0}, "rrrssr"},
      {"runs of the same shapes too far off to be the same",
       {1, 1, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4},
       {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4, 4},
       "rrsssseessssrr"},
  };
  for (const CensusCase& c : cases) {
    const std::vector<RunPair> pairs = AlignRuns(RunsOf(c.truth), RunsOf(c.keyed), 2);
    const std::vector<int> causes = FrameCauses(c.truth, c.keyed, pairs);
    std::string got;
    for (int cause : causes) {
      if (cause == kRightFrame) {
        got += 'r';
      } else if (cause == kEdgeFrame) {
        got += 'e';
      } else {
        const RunEdit edit = pairs[static_cast<std::size_t>(cause)].edit;
        got += edit == RunEdit::Substitute ? 's' : edit == RunEdit::Insert ? 'i' : 'd';
      }
    }
    EXPECT_EQ(got, c.causes) << c.name;
  }
}
