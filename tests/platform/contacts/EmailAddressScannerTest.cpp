#include "platform/contacts/EmailAddressScanner.h"

#include <gtest/gtest.h>

#include <utility>

namespace quenlet {
namespace {

// Empty for no address.
std::string firstIn(const std::string& text) {
  return EmailAddressScanner().firstEmailAddressInString(text).value_or("");
}

TEST(EmailAddressScannerTest, FindsTheAddressWithoutWhatWrapsIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"a@b.c", "a@b.c"},
      {"Ann <Ann.Berg+x@Mail.example.org>, bob@example.org", "Ann.Berg+x@Mail.example.org"},
      {"mailto:ann@example.org?cc=bob@example.org", "ann@example.org"},
      {"https://example.org/ann@example.org/", "ann@example.org"},
      {"user=ann@example.org&x=1", "ann@example.org"},
      {"https://ann:s3cret@mail.example.org/?to=bob@x.org", "bob@x.org"},
      {"imap://ann%40example.org:s3@cret@imap.example.org", "ann@example.org"},
      {"ftp://ann@example.org:pw@ftp.example.org", "ann@example.org"},
      {" a/b@example.org\n", "a/b@example.org"},
      {"SRS0=x=y=z.org=ann@example.org", "SRS0=x=y=z.org=ann@example.org"},
      {"ann\uFF20example.org", "ann@example.org"},
      {"('ann@example.org').", "ann@example.org"},
      {"\"ann@example.org\"", "ann@example.org"},
      {"*ann@example.org-*", "ann@example.org"},
      {"Wait...ann@example.org...", "ann@example.org"},
      {"ann@example.org@imap.example.org", "ann@example.org"},
      {"root@localhost, o'brien@xn--exmple-cua.example", "o'brien@xn--exmple-cua.example"},
      {R"(Ann "a \"b\" c"@example.org)", R"("a \"b\" c"@example.org)"},
      {R"("ann@home"@example.org)", R"("ann@home"@example.org)"},
      {"an M\u00FCller@ex\u00E4mple.de\u2026", "M\u00FCller@ex\u00E4mple.de"},
      {"\u90AE\u7BB1ann@example.cn\u8C22", "ann@example.cn"},
      {"\u90AE\u7BB1\uFF1A\u7528\u6237@\u4F8B\u5B50.\u5E7F\u544A",
       "\u7528\u6237@\u4F8B\u5B50.\u5E7F\u544A"},
  };
  for (const auto& [text, address] : cases) EXPECT_EQ(firstIn(text), address) << text;
  for (const char* none :
       {"", "@@", "ann@example", "ann@example..org", "ann@192.0.2.1", "ann@-example.org",
        "ann@example.sub_domain.org", "@ann@example.org", "a..b@example.org", "ann.@example.org",
        "\"\"@example.org", "\"a\nb\"@example.org", "\xFF@\xFF.org",
        "https://ann:s3cret@mail.example.org/", "sip://a%4Gb%00@x.org"}) {
    EXPECT_EQ(firstIn(none), "") << none;
  }
}

TEST(EmailAddressScannerTest, KeepsToTheLengthsOfMail) {
  const std::string local(64, 'a');
  const std::string label(63, 'b');
  EXPECT_EQ(firstIn(local + "@" + label + ".org"), local + "@" + label + ".org");
  EXPECT_EQ(firstIn(local + "a@example.org " + local + "@" + label + "b.org"), "");
}

// Quadratic work on these would take minutes.
TEST(EmailAddressScannerTest, TakesTimeInProportionToHostileText) {
  for (const std::string unit :
       {"@", "a@", "a", "\"@", "\\", "\\\"@", "a.", "\u4E91@", "a@b.-", "://a@"}) {
    std::string text = "\"";
    while (text.size() < 65'000) text += unit;
    EXPECT_EQ(firstIn(text + " ann@example.org"), "ann@example.org") << unit;
  }
}

}  // namespace
}  // namespace quenlet
