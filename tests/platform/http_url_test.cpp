// Address helpers of the HTTP client.
#include <gtest/gtest.h>

#include "platform/Http.h"

TEST(HttpUrl, OriginsAndMasking) {
  using platform::MaskUrlUserInfo;
  using platform::UrlOrigin;
  EXPECT_EQ(UrlOrigin("http://Host.Example/a/b"), "http://host.example:80");
  EXPECT_EQ(UrlOrigin("HTTPS://host.example/"), "https://host.example:443");
  EXPECT_EQ(UrlOrigin("http://u:p@host:8080/x?y"), "http://host:8080");
  EXPECT_NE(UrlOrigin("http://host:8080/"), UrlOrigin("http://host:8081/"));
  EXPECT_EQ(UrlOrigin("file:///etc/passwd"), "");
  EXPECT_EQ(UrlOrigin("ftp://host/"), "");
  EXPECT_EQ(UrlOrigin(""), "");

  EXPECT_EQ(MaskUrlUserInfo("http://user:secret@host/p@q"), "http://***@host/p@q");
  EXPECT_EQ(MaskUrlUserInfo("http://host/a@b"), "http://host/a@b");
  EXPECT_EQ(MaskUrlUserInfo("no address"), "no address");
  // The second byte of "\x81\x5c" is a backslash byte: it goes encoded with the first.
  EXPECT_EQ(platform::EncodeUnsafeUrlBytes("a b\x7f\x81\x5c"), "a%20b%7F%81%5C");
  EXPECT_EQ(platform::PercentEncode("Az09-._~ /?#@%\x81\x5c"), "Az09-._~%20%2F%3F%23%40%25%81%5C");
  EXPECT_EQ(platform::PercentEncode("a/b c", "/"), "a/b%20c");
}
