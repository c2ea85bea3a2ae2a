// RSS and RDF feeds: the feed held in editStrList becomes one text block per
// new item (rule, title, link, description, creator, subject, date).
#pragma once
#include <string>
#include <string_view>

// Rewrites App().editStrList in place: the feed's new items by rssOption
// (items 1 to 3) against rssInstallDate, as blocks one after another. At the
// end rssInstallDate holds the later of itself and the newest readable date
// of the feed that MayRaiseInstallDate (boards/Messages.h). Within an
// install-date run every feed is filtered against the value rssInstallDate
// had when the run first read it. A feed cut off (its root element never
// closed) gives the blocks of its whole items, but leaves rssInstallDate as
// KeepInstallDateForRetry does, and the result is false.
bool MakeRssText();

// The text with CDATA sections unwrapped and every tag ("<" up to the next
// ">") removed; a "<" without a later ">" stays with the rest.
std::string UnwrapCdata(std::string_view text);

// A feed date text trimmed and rewritten into a form ParseDateText reads: a
// final "Z", fractional seconds, a zone without a colon or no zone at all, a
// blank for the "T", a one-digit day or hour, a missing weekday, a month name
// in capitals and a two-digit year are put right; the zone is ignored. Other
// texts come back trimmed.
std::string NormalizeFeedDate(std::string_view text);
