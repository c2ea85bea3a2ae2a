// Address helpers of the HTTP client.
#include <gtest/gtest.h>

#include "platform/Codec.h"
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

// A host typed in Japanese (an internationalised domain name) goes out in its
// ASCII form, as name servers and browsers know it; its path, user and port
// are kept as before.
TEST(HttpUrl, AJapaneseHostTakesItsAsciiForm) {
  using platform::EncodeUnsafeUrlBytes;
  const auto sjis = [](const char* utf8) { return platform::Utf8ToSjis(utf8); };
  EXPECT_EQ(EncodeUnsafeUrlBytes(sjis("http://日本.example/")), "http://xn--wgv71a.example/");
  EXPECT_EQ(EncodeUnsafeUrlBytes(sjis(" HTTPS://ユーザー:パス@日本.example:8080/表?q=ソ#上 ")),
            "HTTPS://%83%86%81%5B%83%55%81%5B:%83%70%83%58@xn--wgv71a.example:8080/%95%5C?q=%83%5C#%8F%E3");
  // Full-width letters and dots are read as their plain forms.
  EXPECT_EQ(EncodeUnsafeUrlBytes(sjis("http://日本．ＥＸＡＭＰＬＥ/")), "http://xn--wgv71a.example/");
  // A full-width blank ends in the byte of "@": no user part begins there.
  EXPECT_EQ(EncodeUnsafeUrlBytes(sjis("http://a.example/　@b")), "http://a.example/%81%40@b");
  // ASCII hosts, bracketed IPv6 hosts and other schemes stay as they were.
  EXPECT_EQ(EncodeUnsafeUrlBytes("http://[::1]:8080/a"), "http://[::1]:8080/a");
  EXPECT_EQ(EncodeUnsafeUrlBytes(sjis("file:///日本/a")), "file:///%93%FA%96%7B/a");
  EXPECT_EQ(platform::UrlOrigin(sjis("http://日本.example/a")), "http://xn--wgv71a.example:80");
  EXPECT_EQ(platform::CanonicalUrl(sjis("http://日本.example:80/a/../b")), "http://xn--wgv71a.example/b");
}
