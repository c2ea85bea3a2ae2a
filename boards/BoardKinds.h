// Tests of the @nifty board kind codes: a title's kind code (field 30 of its
// record) or a board line of a forum's board list.
#pragma once
#include <string_view>

// True when the text begins with "N1", "N2O", "N2S" or "N2C" as written, or
// its lower-case form with one of the @nifty board codes ("no:", "ns:",
// "open:", "semiopen:", "close:" and their numbered forms, "nf2:",
// "semiopenf:", "closef:").
bool IsNiftyBoardKind(std::string_view kind);
// True when the lower-case text begins with a member-board code: "no:",
// "no1:", "no2:", "ns:", "nf2:", "ns1:", "ns2:".
bool IsNiftyMemberBoard(std::string_view kind);
