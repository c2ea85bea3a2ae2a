#include "platform/Regex.h"

#include <oniguruma.h>

namespace platform {

namespace {

// Backtracking limits of one search: a pattern that runs away on a long page
// stops and counts as no match.
constexpr unsigned long kRetryLimitInMatch = 1'000'000;
constexpr unsigned long kRetryLimitInSearch = 20'000'000;
// Matched line by line, a pattern that runs away on every line would cost
// the whole retry limit again for each line of a long document. After this
// many searches of one compiled pattern have run away, its searches are held
// to a small limit: a line it matches at once still matches, and a line it
// would run away on stops at once.
constexpr int kRunawaySearches = 10;
constexpr unsigned long kRetryLimitOnceRunaway = 10'000;

}  // namespace

Regex::Regex(std::string_view pattern) {
  OnigErrorInfo info;
  const auto* p = reinterpret_cast<const OnigUChar*>(pattern.data());
  OnigRegex re = nullptr;
  if (onig_new(&re, p, p + pattern.size(), ONIG_OPTION_NONE, ONIG_ENCODING_SJIS, ONIG_SYNTAX_DEFAULT,
               &info) != ONIG_NORMAL) {
    if (re) onig_free(re);
    return;
  }
  re_ = re;
  region_ = onig_region_new();
}

Regex::~Regex() {
  if (re_) onig_free(re_);
  if (region_) onig_region_free(region_, 1);
}

RegexMatch Regex::Find(std::string_view text) const {
  if (!re_ || !region_) return {};
  OnigMatchParam* param = onig_new_match_param();
  if (!param) return {};
  onig_initialize_match_param(param);
  const bool held = runaways_ >= kRunawaySearches;
  onig_set_retry_limit_in_match_of_match_param(param, held ? kRetryLimitOnceRunaway : kRetryLimitInMatch);
  onig_set_retry_limit_in_search_of_match_param(param, held ? kRetryLimitOnceRunaway : kRetryLimitInSearch);
  const auto* s = reinterpret_cast<const OnigUChar*>(text.data());
  const auto* e = s + text.size();
  const int r = onig_search_with_param(re_, s, e, s, e, region_, ONIG_OPTION_NONE, param);
  onig_free_match_param(param);
  if (r == ONIGERR_RETRY_LIMIT_IN_MATCH_OVER || r == ONIGERR_RETRY_LIMIT_IN_SEARCH_OVER) ++runaways_;
  if (r < 0) return {};  // no match, or an error such as the retry limit
  return {static_cast<long long>(region_->beg[0]) + 1,
          static_cast<long long>(region_->end[0] - region_->beg[0])};
}

RegexMatch FindRegex(std::string_view pattern, std::string_view text) { return Regex(pattern).Find(text); }

}  // namespace platform
