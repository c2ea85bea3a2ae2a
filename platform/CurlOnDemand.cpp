// libcurl, loaded at its first use. The program is not linked with libcurl:
// libcurl and the TLS, Kerberos, LDAP and SSH libraries it brings with it
// would otherwise be loaded and relocated at every start, before the main
// window, though most starts fetch nothing. Each libcurl function that
// platform/ calls is defined here under its own name; the first call loads
// the library and every call goes on to the library's own function. When the
// library cannot be loaded, each function answers as libcurl does for a
// failed set-up (no handle, CURLE_FAILED_INIT), so a transfer fails with a
// message instead of the program ending.
//
// The definitions are checked against the declarations of <curl/curl.h>:
// a function whose signature changed no longer compiles.
#define CURL_DISABLE_TYPECHECK  // the real signatures, not curl's checking macros
#include <curl/curl.h>

#include <cstdarg>

#include "platform/OnDemand.h"

namespace {

void* Library() {
  static void* const library = platform::OpenLibrary("libcurl.so.4");
  return library;
}

const char kNotLoaded[] = "libcurl could not be loaded";

}  // namespace

// Looked up once per function, at its first call.
#define FV_CURL_FUNCTION(name) \
  static const auto real = platform::LibraryFunction<decltype(&name)>(Library(), #name)

extern "C" {

CURLcode curl_global_init(long flags) {
  FV_CURL_FUNCTION(curl_global_init);
  return real ? real(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
  FV_CURL_FUNCTION(curl_easy_init);
  return real ? real() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
  FV_CURL_FUNCTION(curl_easy_cleanup);
  if (real) real(curl);
}

void curl_easy_reset(CURL* curl) {
  FV_CURL_FUNCTION(curl_easy_reset);
  if (real) real(curl);
}

CURLSH* curl_share_init(void) {
  FV_CURL_FUNCTION(curl_share_init);
  return real ? real() : nullptr;
}

// The data kinds to share and unshare are ints; the lock and user data
// options take pointers.
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  FV_CURL_FUNCTION(curl_share_setopt);
  if (!real) return CURLSHE_NOT_BUILT_IN;
  va_list ap;
  va_start(ap, option);
  CURLSHcode rc;
  if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE)
    rc = real(share, option, va_arg(ap, int));
  else
    rc = real(share, option, va_arg(ap, void*));
  va_end(ap);
  return rc;
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
  FV_CURL_FUNCTION(curl_share_cleanup);
  return real ? real(share) : CURLSHE_NOT_BUILT_IN;
}

// The value's type follows from the option's number range, as libcurl
// itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  FV_CURL_FUNCTION(curl_easy_setopt);
  if (!real) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, option);
  CURLcode rc;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    rc = real(curl, option, va_arg(ap, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    rc = real(curl, option, va_arg(ap, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    using AnyFunction = void (*)();
    rc = real(curl, option, va_arg(ap, AnyFunction));
  } else if (option < CURLOPTTYPE_BLOB) {
    rc = real(curl, option, va_arg(ap, curl_off_t));
  } else {
    rc = real(curl, option, va_arg(ap, void*));
  }
  va_end(ap);
  return rc;
}

// Every CURLINFO is answered through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  FV_CURL_FUNCTION(curl_easy_getinfo);
  if (!real) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, info);
  void* out = va_arg(ap, void*);
  va_end(ap);
  return real(curl, info, out);
}

const char* curl_easy_strerror(CURLcode code) {
  FV_CURL_FUNCTION(curl_easy_strerror);
  return real ? real(code) : kNotLoaded;
}

void curl_free(void* p) {
  FV_CURL_FUNCTION(curl_free);
  if (real) real(p);
}

time_t curl_getdate(const char* p, const time_t* unused) {
  FV_CURL_FUNCTION(curl_getdate);
  return real ? real(p, unused) : -1;
}

CURLM* curl_multi_init(void) {
  FV_CURL_FUNCTION(curl_multi_init);
  return real ? real() : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  FV_CURL_FUNCTION(curl_multi_cleanup);
  return real ? real(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  FV_CURL_FUNCTION(curl_multi_add_handle);
  return real ? real(multi, curl) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  FV_CURL_FUNCTION(curl_multi_remove_handle);
  return real ? real(multi, curl) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  FV_CURL_FUNCTION(curl_multi_perform);
  return real ? real(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int extraCount, int timeoutMs,
                          int* ret) {
  FV_CURL_FUNCTION(curl_multi_poll);
  return real ? real(multi, extra, extraCount, timeoutMs, ret) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  FV_CURL_FUNCTION(curl_multi_info_read);
  return real ? real(multi, left) : nullptr;
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
  FV_CURL_FUNCTION(curl_slist_append);
  return real ? real(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list) {
  FV_CURL_FUNCTION(curl_slist_free_all);
  if (real) real(list);
}

CURLU* curl_url(void) {
  FV_CURL_FUNCTION(curl_url);
  return real ? real() : nullptr;
}

void curl_url_cleanup(CURLU* handle) {
  FV_CURL_FUNCTION(curl_url_cleanup);
  if (real) real(handle);
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
  FV_CURL_FUNCTION(curl_url_set);
  return real ? real(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
  FV_CURL_FUNCTION(curl_url_get);
  return real ? real(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
