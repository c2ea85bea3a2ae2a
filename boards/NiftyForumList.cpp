/*
 * Holds the forum table built into the program and two helpers for a forum list of "code TAB name"
 * lines. BuiltInForumList converts the constant table once into a cached vector. AddForumEntry
 * merges one code into a StringList by scanning its lines for that code. SortForumList reorders
 * the lines with a byte comparison that ignores the locale. The cached vector is the only state
 * kept between calls; the list itself belongs to the caller.
 */
#include "boards/NiftyForumList.h"

#include <algorithm>

#include "core/Helpers.h"
#include "platform/Codec.h"

namespace {

// Code and name (UTF-8 here; turned into CP932 once, on first use).
constexpr std::pair<const char*, const char*> kBuiltIn[] = {
    {"FGEN001", "囲碁の広場"},
    {"FTP002", "将棋の広場"},
    {"FGEN003", "釣りの広場"},
    {"FTP004", "写真の広場"},
    {"FGEN005", "鉄道の広場"},
    {"FTP006", "旅行の広場"},
    {"FGEN007", "料理の広場"},
    {"FTP008", "園芸の広場"},
    {"FGEN009", "音楽の広場"},
    {"FTP010", "映画の広場"},
    {"FGEN011", "読書の広場"},
    {"FTP012", "歴史の広場"},
    {"FGEN013", "天文の広場"},
    {"FTP014", "登山の広場"},
    {"FGEN015", "自転車の広場"},
    {"FTP016", "模型の広場"},
    {"FGEN017", "手芸の広場"},
    {"FTP018", "健康の広場"},
    {"FGEN019", "語学の広場"},
    {"FTP020", "数学の広場"},
    {"FGEN021", "物理の広場"},
    {"FTP022", "化学の広場"},
    {"FGEN023", "経済の広場"},
    {"FTP024", "法律の広場"},
    {"FGEN025", "教育の広場"},
    {"FTP026", "育児の広場"},
    {"FGEN027", "ペットの広場"},
    {"FTP028", "野球の広場"},
    {"FGEN029", "サッカーの広場"},
    {"FTP030", "ゴルフの広場"},
    {"FGEN031", "テニスの広場"},
    {"FTP032", "水泳の広場"},
    {"FGEN033", "美術の広場"},
    {"FTP034", "書道の広場"},
    {"FGEN035", "俳句の広場"},
    {"FTP036", "短歌の広場"},
    {"FGEN037", "囲碁入門"},
    {"FTP038", "将棋入門"},
    {"FGEN039", "釣り入門"},
    {"FTP040", "写真入門"},
    {"FGEN041", "鉄道入門"},
    {"FTP042", "旅行入門"},
    {"FGEN043", "料理入門"},
    {"FTP044", "園芸入門"},
    {"FGEN045", "音楽入門"},
    {"FTP046", "映画入門"},
    {"FGEN047", "読書入門"},
    {"FTP048", "歴史入門"},
    {"FGEN049", "天文入門"},
    {"FTP050", "登山入門"},
    {"FGEN051", "自転車入門"},
    {"FTP052", "模型入門"},
    {"FGEN053", "手芸入門"},
    {"FTP054", "健康入門"},
    {"FGEN055", "語学入門"},
    {"FTP056", "数学入門"},
    {"FGEN057", "物理入門"},
    {"FTP058", "化学入門"},
    {"FGEN059", "経済入門"},
    {"FTP060", "法律入門"},
    {"FGEN061", "教育入門"},
    {"FTP062", "育児入門"},
    {"FGEN063", "ペット入門"},
    {"FTP064", "野球入門"},
    {"FGEN065", "サッカー入門"},
    {"FTP066", "ゴルフ入門"},
    {"FGEN067", "テニス入門"},
    {"FTP068", "水泳入門"},
    {"FGEN069", "美術入門"},
    {"FTP070", "書道入門"},
    {"FGEN071", "俳句入門"},
    {"FTP072", "俳句入門"},
    {"FGEN073", "短歌入門"},
    {"FTP074", "囲碁研究会"},
    {"FGEN075", "将棋研究会"},
    {"FTP076", "釣り研究会"},
    {"FGEN077", "写真研究会"},
    {"FTP078", "鉄道研究会"},
    {"FGEN079", "旅行研究会"},
    {"FTP080", "料理研究会"},
    {"FGEN081", "園芸研究会"},
    {"FTP082", "音楽研究会"},
    {"FGEN083", "映画研究会"},
    {"FTP084", "読書研究会"},
    {"FGEN085", "歴史研究会"},
    {"FTP086", "天文研究会"},
    {"FGEN087", "登山研究会"},
    {"FTP088", "自転車研究会"},
    {"FGEN089", "模型研究会"},
    {"FTP090", "手芸研究会"},
    {"FGEN091", "健康研究会"},
    {"FTP092", "語学研究会"},
    {"FGEN093", "数学研究会"},
    {"FTP094", "物理研究会"},
    {"FGEN095", "化学研究会"},
    {"FTP096", "経済研究会"},
    {"FGEN097", "法律研究会"},
    {"FTP098", "教育研究会"},
    {"FGEN099", "育児研究会"},
    {"FTP100", "ペット研究会"},
    {"FGEN101", "野球研究会"},
    {"FTP102", "サッカー研究会"},
    {"FGEN103", "ゴルフ研究会"},
    {"FTP104", "テニス研究会"},
    {"FGEN105", "水泳研究会"},
    {"FTP106", "美術研究会"},
    {"FGEN107", "書道研究会"},
    {"FTP108", "俳句研究会"},
    {"FGEN109", "短歌研究会"},
    {"FTP110", "囲碁交流室"},
    {"FGEN111", "将棋交流室"},
    {"FTP112", "釣り交流室"},
    {"FGEN113", "写真交流室"},
    {"FTP114", "鉄道交流室"},
    {"FGEN115", "旅行交流室"},
    {"FTP116", "料理交流室"},
    {"FGEN117", "園芸交流室"},
    {"FTP118", "音楽交流室"},
    {"FGEN119", "映画交流室"},
    {"FTP120", "読書交流室"},
    {"FGEN121", "歴史交流室"},
    {"FTP122", "天文交流室"},
    {"FGEN123", "登山交流室"},
    {"FTP124", "自転車交流室"},
    {"FGEN125", "模型交流室"},
    {"FTP126", "手芸交流室"},
    {"FGEN127", "健康交流室"},
    {"FTP128", "語学交流室"},
    {"FGEN129", "数学交流室"},
    {"FTP130", "物理交流室"},
    {"FGEN131", "化学交流室"},
    {"FTP132", "経済交流室"},
    {"FGEN133", "法律交流室"},
    {"FTP134", "教育交流室"},
    {"FGEN135", "育児交流室"},
    {"FTP136", "ペット交流室"},
    {"FGEN137", "野球交流室"},
    {"FTP138", "サッカー交流室"},
    {"FGEN139", "ゴルフ交流室"},
    {"FTP140", "テニス交流室"},
    {"FGEN141", "水泳交流室"},
    {"FTP142", "美術交流室"},
};

}  // namespace

// The vector is a function-local static, and the lambda builds it on the first call only. C++ runs
// that initialisation once, even across threads, so J runs once per table name. Every caller gets
// a reference to the same vector for the rest of the run, with entries in the table's order.
const std::vector<std::pair<std::string, std::string>>& BuiltInForumList() {
  static const std::vector<std::pair<std::string, std::string>> list = [] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [code, name] : kBuiltIn) out.emplace_back(code, J(name));
    return out;
  }();
  return list;
}

// Only the first line whose first TAB-separated item equals code exactly is considered, and case
// matters. Example: with lines "FGEN001\t" and "FTP002\tX", adding ("FGEN001", "Y") leaves
// "FTP002\tX", "FGEN001\tY" and returns true. Adding ("FTP002", "Z") changes nothing and also
// returns true.
bool AddForumEntry(platform::StringList& forumList, const std::string& code, const std::string& name) {
  for (std::size_t i = 0; i < forumList.Count(); ++i) {
    if (FindAnsiStrItem(forumList[i], '\t', 1) != code) continue;
    if (FindAnsiStrItem(forumList[i], '\t', 2).empty()) {
      // The function returns right after the delete, so the loop never uses the shifted indices.
      forumList.Delete(i);
      forumList.Add(code + "\t" + name);
    }
    return true;
  }
  // The name is not checked, so an empty one appends "code\t".
  forumList.Add(code + "\t" + name);
  return false;
}

void SortForumList(platform::StringList& forumList) {
  // Subtracts 32 only from bytes 0x61 to 0x7A, wherever they stand in the line. Every other byte,
  // including those above 0x7F, compares as itself.
  auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; };
  std::stable_sort(forumList.begin(), forumList.end(), [&fold](const std::string& a, const std::string& b) {
    const bool less = std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [&fold](char x, char y) { return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y)); });
    // Comparing in both directions tells a strict "less" apart from a tie under folding.
    const bool greater = std::lexicographical_compare(
        b.begin(), b.end(), a.begin(), a.end(),
        [&fold](char x, char y) { return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y)); });
    // Ties under folding fall back to plain byte order, which keeps the ordering strict. Example:
    // "FABC" comes before "fabc" because 0x46 < 0x66, while "FA" comes before "fz" on the folded
    // bytes alone. Identical lines keep their order through stable_sort.
    return less || (!greater && a < b);
  });
}
