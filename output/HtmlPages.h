// The HTML copies of the documents: one page per document, made from its
// formatted text file, and the list page "FVNDCindex.html" that links them
// all. Pages are Shift_JIS text (CP932 bytes) with CR LF line ends; the text
// bytes of a document go onto its page unconverted.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/StringList.h"

// ---- text on a page ----

// "&", "<" and ">" as character references (trail bytes of double-byte
// characters are 0x40 or above and never meet these).
std::string HtmlText(std::string_view sjis);
// The same for an attribute value, with the double quote as well.
std::string HtmlAttribute(std::string_view sjis);
// An on-disk name (UTF-8 or any bytes) as the path of an href: every byte but
// A-Z a-z 0-9 "-._~/" percent-encoded.
std::string HrefFromName(std::string_view name);
// An on-disk name as page text (CP932): control bytes shown as "?".
std::string NameText(std::string_view diskName);

// ---- the document page ----

// One text line in its page form: web and mail addresses as links, the rest
// as text, followed by "<BR>".
std::string LinkifyHtml(std::string_view line);

// The whole page for the text lines: title (CP932) in the head; listAnchor
// (on-disk name of the page less ".html") names the document's entry on the
// list page.
std::string HtmlDocumentPage(const platform::StringList& text, std::string_view title,
                             std::string_view listAnchor);

// Reads the text file and writes its page (paths on disk, title CP932). Never
// throws: when the text cannot be read or the page cannot be written, the page
// that was there stays and the status bar and the error log say so.
void WriteHtmlDocument(const std::string& txtPath, const std::string& htmlPath, const std::string& title);

// ---- the list page ----

inline constexpr const char* kHtmlDocListName = "FVNDCindex.html";

// The list page for the HTML files (on-disk names, oldest first), dated now.
std::string HtmlDocListPage(const std::vector<std::string>& htmlFiles, TDateTime now);

// Writes the list page from htmlFileList into the HTML folder (fileCopyDir
// item 6) or else the work folder's "TEMP" when HTML pages are switched on
// (item 5), then rescans the HTML files. A page that cannot be written is
// only traced; the old one stays.
void WriteHtmlDocList();
