// The libcurl handles of one client (HTTP or POP3), shared by the two
// transfer classes of platform/; nothing outside platform/ sees curl.
#pragma once
#include <curl/curl.h>

#include <string>

namespace platform {

// True when this process has reached its limit of open files: the few
// descriptors a transfer needs (its socket, the resolver's, the handles'
// own) cannot be had.
bool OutOfDescriptors();

struct CurlHandles {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  // The cookies of the easy handle, kept here through the resets of each
  // request (see TakeCookieFiles).
  CURLSH* cookies = nullptr;
  // The CA folder libcurl was built with, "" when it has none.
  std::string defaultCaPath;
  char errbuf[CURL_ERROR_SIZE] = {};

  // Initialises the library once and makes both handles.
  CurlHandles();
  ~CurlHandles() { Free(); }
  CurlHandles(const CurlHandles&) = delete;
  CurlHandles& operator=(const CurlHandles&) = delete;
  // Frees both handles (an easy handle still in the multi handle leaves it
  // first); a handle already freed is left alone.
  void Free();
  // Frees the easy handle's list of cookie files (set to turn the cookie
  // engine on), which a reset would leave behind unfreed; the cookies stay
  // in the share.
  void TakeCookieFiles();
  // TLS 1.2 or later with the peer and its name verified; caFile (when not
  // empty) is trusted beside the built-in CA folder.
  void RequireVerifiedTls(const std::string& caFile);
};

}  // namespace platform
