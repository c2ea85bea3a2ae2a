// HTML to plain text, with its companions for character references, the page
// title, the charset and small tag clean-ups. Every function is stateless and
// works on byte strings (CP932, or the page's own charset before conversion);
// a NUL byte ends a text. Tags are recognised by fixed byte forms whose
// letters match in either case; there is no HTML parser.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// ---- the converter ----

// Turns an HTML page, mail body or page fragment into plain text whose lines
// end in CR LF. linkMode 1 writes each <A HREF="..."> anchor as its label
// followed by its address in angle brackets; any other value drops anchors
// like other tags. hrWidth is the number of "━" in the line that replaces a
// horizontal rule. Only the charset names "x-sjis" and "shift_jis" turn
// half-width katakana into full-width ones. Never fails.
std::string HtmlToPlainText(std::string_view html, std::int32_t linkMode,
                            std::int32_t hrWidth, std::string_view charset);

// The two texts of one collected anchor ("<A HREF=\"..." up to its "</a"):
// url holds each address as "<" address ">", label the anchor text without
// its tags (not trimmed).
struct AnchorParts {
  std::string url;
  std::string label;
};
AnchorParts SplitAnchor(std::string_view anchorText);

// ---- character references ----

// The text (at most four bytes) that stands for a code point: codes below 128
// as themselves, 160-511 by their Latin look-alikes, 8230 as "…"; every other
// code (0, 128-159, Japanese ones, negative ones) gives "??".
std::string CodePointToText(std::int32_t code);

// Code point of a whole reference text such as "&amp;" ('&' and ';'
// included, compared with letter case); 0 when it is not one of the HTML 4.01
// character entity references.
std::int32_t EntityNameToCode(std::string_view reference);

// One entry of the entity table.
struct HtmlEntity {
  const char* reference;  // "&amp;"
  std::int32_t code;
};
// The 252 character entity references of HTML 4.01.
std::span<const HtmlEntity> HtmlEntities();

// The text with every numeric ("&#65;") and named ("&amp;") reference
// replaced; a replacement is not scanned again. A text that lacks either "&"
// or ";" comes back unchanged. The charset name is accepted for callers that
// pass it and changes nothing.
std::string DecodeCharRefs(std::string_view text, std::string_view charset = {});

// A web address with its complete references replaced: "&amp;" and the other
// named references of the table written with their ';', and "&#" decimal
// digits ";". Every other '&' stays as it is: in an address it starts a
// parameter ("a.jsp;s=1?a=1&b=2" keeps "&b").
std::string DecodeAddressCharRefs(std::string_view address);

// ---- page helpers ----

// The file read whole (path in UTF-8): control bytes other than TAB, LF, VT,
// CR and ESC dropped, SCRIPT elements removed, unless mode is 2 only what lies
// inside <HTML ...> ... </HTML> kept, and every tag joined onto one line with
// runs of blanks made single. Empty when the file is empty or unreadable.
std::string ReadHtmlFileClean(const std::string& path, std::int32_t mode);
// The same cleaning on a page already read. When mayHoldFrame is given it
// is set false where the cleaned page surely holds no "<FRAME " or "<frame "
// (true where it may).
std::string CleanHtmlBytes(std::string_view bytes, std::int32_t mode, bool* mayHoldFrame = nullptr);
// The same cleaning step by step, each step over the whole page (what
// CleanHtmlBytes does with a page that one look finds needs more than its
// HTML elements kept and its tags joined).
std::string CleanHtmlBytesInSteps(std::string_view bytes, std::int32_t mode);
// CleanHtmlBytes of the page with every line end made CR LF and a CR LF
// after a last line without one (as StringList::WithCrLfLines gives it),
// made from the page as it came where one look finds that the cleaning keeps
// one part of the page as it stands: out gets that part with its line ends
// made CR LF, and mayHoldFrame (when given) is set as CleanHtmlBytes sets
// it. False, with out and mayHoldFrame untouched, where the cleaning has
// more to do: the caller then cleans the page with its line ends made CR LF.
bool CleanHtmlBytesWithCrLfLines(std::string_view bytes, std::int32_t mode, std::string& out,
                                 bool* mayHoldFrame = nullptr);

// Raw content of the first TITLE element; empty when there is none.
std::string GetHtmlTitle(std::string_view html);

// Charset named in the page head (or, without an HTML element, in the XML
// declaration), as DetectCharsetName gives it; empty when none is named.
std::string GetHtmlCharset(std::string_view html);
// The charset a page is read in under the automatic encoding: "utf-8" for a
// page that begins with the UTF-8 byte order mark, which is what its bytes
// are whatever its meta tag claims (browsers let the mark win too); else
// GetHtmlCharset of the page.
std::string AutoPageCharset(std::string_view html);
// A page in UTF-16, known by its byte order mark or by the NUL byte beside
// its opening "<", in UTF-8 behind the UTF-8 mark (which AutoPageCharset
// reads); any other page as it is. Read as bytes, a UTF-16 page is cut at its
// first NUL byte, or has its NUL bytes dropped and its Japanese garbled.
std::string Utf16PageAsUtf8(std::string page);
// True when the text begins with the UTF-8 byte order mark.
bool BeginsWithUtf8Mark(std::string_view text);
// The page in Shift_JIS when it names a charset that converts to it (EUC-JP,
// UTF-8, ISO-2022-JP); any other page as it is.
std::string PageInShiftJis(std::string page);

// With trFlag "1" every "</tr>", with tableFlag "1" every "</table>" (letters
// in any case) becomes "<br>" followed by 70 '-'.
std::string AddTableRules(std::string_view text, std::string_view trFlag,
                          std::string_view tableFlag);
// The same taking the text: a text that gets no rule comes back without a
// copy.
std::string AddTableRulesTaken(std::string text, std::string_view trFlag, std::string_view tableFlag);

// Every occurrence of searchText that starts on a character boundary becomes
// replaceText; a replacement is not searched again. An empty searchText
// leaves the text unchanged.
std::string ReplaceAllText(std::string_view text, std::string_view searchText,
                           std::string_view replaceText);

// Removes every "<WBR>" (letters in any case).
std::string RemoveWbrTags(std::string_view text);

// Removes every tag from its '<' up to and including the next '>'; a '<'
// without a later '>' removes the rest of the text.
std::string StripAllTags(std::string_view text);
