#include <gmock/gmock.h>

#include "platform/contacts/EmailAddress.h"
#include "platform/contacts/EmailAddressScanner.h"
#include "platform/contacts/NameComponentsTokenizer.h"
#include "platform/contacts/PhoneNumber.h"
#include "platform/contacts/PhoneNumberLibrary.h"
#include "platform/contacts/PostalAddressFormatter.h"
#include "tests/support/GoldenFile.h"

namespace quenlet {
namespace {

using testing::ElementsAre;
using Components = PersonNameComponents;
using TextPairs = std::vector<std::pair<std::string, std::string>>;

TEST(EmailAddressTest, NormalFormIsItsOwnNormalForm) {
  for (const auto& [address, normal] :
       TextPairs{{" \r\n\tAnn.Lee+x@Example.COM ", "ann.lee+x@example.com"},
                 {"mailto:MailTo: Mailto:a@b", "a@b"},
                 {"\u00C9va@example.com", "\u00E9va@example.com"}}) {
    EXPECT_EQ(EmailAddressNormalize(address), normal);
    EXPECT_EQ(EmailAddressNormalize(normal), normal);
  }
}

TEST(EmailAddressTest, ExpandsToTheSameMailboxUnderEveryAlias) {
  const auto expanded = EmailAddressExpandAliasedDomains;
  EXPECT_THAT(expanded("ann@GoogleMail.com "), ElementsAre("ann@GoogleMail.com ", "ann@gmail.com"));
  EXPECT_THAT(expanded("\"a@gmail.com\"@pm.me"),
              ElementsAre("\"a@gmail.com\"@pm.me", "\"a@gmail.com\"@proton.me",
                          "\"a@gmail.com\"@protonmail.com", "\"a@gmail.com\"@protonmail.ch"));
  for (const char* alone : {"", "ann@", "ann@example.com", "gmail.com", "a@sub.gmail.com"}) {
    EXPECT_THAT(expanded(alone), ElementsAre(alone));
  }
}

TEST(NameComponentsTokenizerTest, TakesFullNamesApart) {
  TextPairs cases = goldenPairs("tests/platform/contacts/names.txt");
  cases.emplace_back("Ann\u00A0B.\u3000C. Lee", "|Ann|B. C.|Lee||");  // blanks that look alike
  for (const auto& [name, expected] : cases) {
    const Components parts = NameComponentsTokenizer::componentsFromString(name);
    std::string text = parts.namePrefix.value_or("");
    for (const auto& part :
         {parts.givenName, parts.middleName, parts.familyName, parts.nameSuffix, parts.nickname}) {
      EXPECT_NE(part, "") << "absent, not empty";
      text += "|" + part.value_or("");
    }
    EXPECT_EQ(text, expected) << name;
  }
}

TEST(PhoneNumberTest, KeepsTheTextAndFindsItsDigits) {
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"+12025550101", {"+1.202.555-0101"}},
      {"03023125000",
       {"[030]/23125 000", "030 23125000 (privat)", "030 23125000 (B\u00fcro, oben) x4"}},
      {"+493023125",
       {"+49 (0)30 23125", " \u202A+49\u00A030\u201323125\u202C\t", "tel:+49-30-23125;ext=5"}},
      {"7042", {"TEL: 7042;phone-context=example.com;ext=5"}},
      {"2025550101",
       {"202 555 0101 x12", "202 555 0101 Ext. \u0661\u0662", "202 555 0101,,12#",
        "202 555 0101 extn 7", "202 555 0101 Extn. 8", "2025550101p12w3#", "202 555 0101 W 12"}},
      {"+813555", {"\uFF0B\uFF18\uFF11\uFF08\uFF13\uFF09\uFF0D\uFF15\uFF15\uFF15"}},
      {"01341", {"\u0660\u0661 \u06F3\u06F4 \u0967"}},
      {"89", {"\u061C\u1680\U00011D58\u205F\U0001D7D7"}},
  };
  for (const auto& [digits, texts] : rows) {
    for (const std::string& text : texts) {
      const auto number = PhoneNumber::withStringValue(text);
      ASSERT_TRUE(number) << text;
      EXPECT_EQ(number->stringValue(), text);
      EXPECT_EQ(number->digits(), digits) << text;
    }
  }
}

TEST(PhoneNumberTest, RefusesTextWithoutAPlausibleNumber) {
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"no number", {"", "1", "+1", "tel:", "ext. 12", "\u0661", "*31#", "call 112", "(call) 112"}},
      {"too many digits", {"123456789012345678901", "112 ext 123456789012345678901"}},
      {"two numbers", {"112 or 113", "112 (or 113)", "1+12", "++112"}},
      {"an unfinished extension", {"112 x", "112;ext=", "112p", "112,a", "112 ext 12 a"}},
      {"a wrong parameter", {"112;=5", "112;ext=1 2"}},
      {"other words", {"555-HELP", "112 pm", "112 (home", "112 (a\nb)", "112\n"}},
      {"no decimal digits", {"11\u09E52", "\u2460\u2461", "\u00B9\u00B2", "\u5341\u4E8C"}},
      {"no UTF-8", {"1\xE0\x80\xB0\xE0\x80\xB1", "11\xC3", "11\xE2\x80", "11\xE2(\xA1", "11\xFF"}},
      {"bytes that no text has", {"112 (\xFF)", std::string("112\0", 4)}},
  };
  for (const auto& [name, texts] : rows) {
    for (const auto& text : texts) {
      EXPECT_FALSE(PhoneNumber::withStringValue(text)) << name << ": " << text;
    }
  }
}

TEST(PostalAddressFormatterTest, LaysAddressesOutOnOneLine) {
  const auto line = [](const PostalAddress& address, CountryName country) {
    return PostalAddressFormatter::singleLineStringFromPostalAddress(address, country)
        .value_or("-");
  };
  EXPECT_EQ(line({"1 Main St\n Rear ", "Mitte", "Berlin", "Kreis", "BE", "10115", "Germany", "de"},
                 CountryName::included),
            "1 Main St, Rear, Mitte, Berlin, Kreis, BE, 10115, Germany");
  EXPECT_EQ(line({.street = "\r\n A \r\n\n B", .city = " "}, CountryName::included), "A, B");
  EXPECT_EQ(line({.country = "Peru", .isoCountryCode = "pe"}, CountryName::leftOut), "-");
}

std::string firstIn(const std::string& text) {
  return EmailAddressScanner().firstEmailAddressInString(text).value_or("");
}

TEST(EmailAddressScannerTest, FindsTheAddressWithoutWhatWrapsIt) {
  for (const auto& [text, address] : goldenPairs("tests/platform/contacts/addresses.txt")) {
    EXPECT_EQ(firstIn(text), address) << text;
  }
  for (const char* none :
       {"", "@@", "ann@example", "ann@example..org", "ann@192.0.2.1", "ann@-example.org",
        "ann@example.sub_domain.org", "@ann@example.org", "a..b@example.org", "ann.@example.org",
        "\"\"@example.org", "\"a\nb\"@example.org", "\xFF@\xFF.org",
        "https://ann:s3cret@mail.example.org/", "sip://a%4Gb%00@x.org"}) {
    EXPECT_EQ(firstIn(none), "") << none;
  }
  const std::string longest = std::string(64, 'a') + "@" + std::string(63, 'b');
  EXPECT_EQ(firstIn(longest + ".org"), longest + ".org");
  EXPECT_EQ(firstIn("a" + longest + ".org " + longest + "b.org"), "");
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

TEST(PhoneNumberLikenessTest, ToleratesHowNumbersAreWrittenAndDialled) {
  // Alike are those of one row, in either order, and no others.
  const std::vector<std::vector<const char*>> rows = {
      {"+49 30 23125000", "+49 (0)30/231-25000", "tel:030-23125000", "0049 30 23125000", "23125000",
       "\u0660\u0663\u0660 \u0662\u0663\u0661\u0662\u0665\u0660\u0660\u0660"},
      {"+1 (202) 555-0143", "202.555.0143", "1 202 555 0143"},
      {"+1 212 555 0143"},
      {"001 212 555 0143 x1"},
      {"+44 212 555 0143", "0044 212 555 0143"},
      {"+54 9 11 2312 3456", "011 15-2312-3456"},
      {"+44 20 7946 0958 x21", "+442079460958;ext=21", "020 7946 0958,,21#"},
      {"+44 20 7946 0958"},
      {"+298 301234", "30 12 34", "00298 301234"},
      {"+999 1401230"},
      {"112", "1-1-2"},
      {"+49 112"},
      {"0112"},
      {"98765432101234567"},
      {"88765432101234567"},
      {"90098765432101234567"},
  };

  std::vector<std::pair<const void*, PhoneNumber>> numbers;
  for (const auto& row : rows) {
    for (const char* text : row) numbers.emplace_back(&row, *PhoneNumber::withStringValue(text));
  }
  for (const auto& [row, a] : numbers) {
    for (const auto& [otherRow, b] : numbers) {
      EXPECT_EQ(a.isLikePhoneNumber(b), row == otherRow) << a.stringValue() << b.stringValue();
      EXPECT_TRUE(row != otherRow || a.likeness().key == b.likeness().key);
    }
  }
}

TEST(PhoneNumberLikenessTest, KnowsNoCountriesWithoutTheModuleAndSaysSoOnce) {
  for (const char* module : {"/missing/phone-numbers.so", "phone-numbers.so"}) {
    testing::internal::CaptureStderr();
    const PhoneNumberLibrary library(module);
    EXPECT_FALSE(library.read("+12025550143"));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  }
}

}  // namespace
}  // namespace quenlet
