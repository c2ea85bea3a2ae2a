// The @nifty board kind tests.
#include <gtest/gtest.h>

#include "boards/BoardKinds.h"

// Each kind is checked against both predicates; in every row member is true only where board is,
// case matters for "N1" against "n1", and a bare "N2" or "ns3:" is rejected while "N2O" and
// "ns2:forum" pass.
TEST(BoardKinds, BoardAndMemberBoardCodes) {
  struct Case {
    const char* kind;
    bool board, member;
  };
  const Case cases[] = {
      {"no:", true, true},          {"NS:", true, true},         {"ns2:forum", true, true},
      {"nf2:", true, true},         {"no1:", true, true},        {"open:", true, false},
      {"SemiOpen2:", true, false},  {"closef:", true, false},    {"semiopenf:", true, false},
      {"N1", true, false},          {"N2Cxx", true, false},      {"N2O", true, false},
      {"N2S", true, false},         {"n1", false, false},        {"N2", false, false},
      {"N2c", false, false},        {"no", false, false},        {"1", false, false},
      {"B", false, false},          {"", false, false},          {"open", false, false},
      {"ns3:", false, false},
  };
  // Streaming c.kind names the failing row in the test output.
  for (const Case& c : cases) {
    EXPECT_EQ(IsNiftyBoardKind(c.kind), c.board) << c.kind;
    EXPECT_EQ(IsNiftyMemberBoard(c.kind), c.member) << c.kind;
  }
}
