// Cut-out and delete ranges of a web title: keep the part of a converted page
// that the title's markers frame, and remove the ranges it names for
// deletion. The markers are plain texts matched on character boundaries.
#pragma once
#include <string>
#include <string_view>

struct WebRangeMarkers {
  std::string cutStart, cutEnd;
  bool includeStart = false, includeEnd = false;
  std::string deleteStart, deleteEnd;
};

// The markers of the title at titleIndex of SeikeiList: which 1 the main
// page's (fields 9, 10, 11, 12, 15, 16), which 2 the link pages' (34, 36, 33,
// 35, 37, 38). Any other which, or an index out of range: empty markers.
WebRangeMarkers ReadWebRangeMarkers(int which, int titleIndex);

// The framed piece of each "$$END$$" block (the text after the last mark is
// dropped), each followed by CR LF. Without cut markers the text unchanged.
std::string CutOutText(std::string_view text, const WebRangeMarkers& m);

// The text without each range from start through the first end after it;
// a start without an end is removed alone. Unchanged unless both are set.
std::string DeleteRanges(std::string_view text, std::string_view start, std::string_view end);

// The two operations on the text of editStrList.
void CutOutWebText(int which, int titleIndex);
void DeleteWebRanges(int which, int titleIndex);
// The same with the markers read once for many pages.
void CutOutWebText(const WebRangeMarkers& m);
void DeleteWebRanges(const WebRangeMarkers& m);
