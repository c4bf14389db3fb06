// The search assistant's result lists, its letter-case rule and its result lines.
#include "assistants/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kb::assistants {
namespace {

using bank::Bank;
using Lines = std::vector<std::string>;

class SearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_bank = std::make_unique<Bank>();
        bank::ClearBank(*s_bank);
        Bank& b = *s_bank;
        b.presetAt(12).setName("Warm PAD 2");
        b.presetAt(40).setName("Strings");
        // The text sits in the last 8 of the 32 characters, which the short name leaves out.
        b.presetAt(41).setName("Layered strings and brass + Pad");
        b.soundAt(6).setName("Warm Pad");
        b.soundAt(7).setName("Bass");
        b.multisampleAt(2).setName("Pads");
        b.multisampleAt(3).setName("ABCDEFGHIJKLMNOP");  // all 16 bytes, no terminator
        b.multisampleAt(4).setName("Caf\xE9 \xD7 2");    // Latin-1: "Café × 2"
        b.multisamplePath(12, 5) = "/lib/Pad/Warm C4.wav";
        b.multisamplePath(12, 6) = "/lib/Pad/Warm D4.wav";
        b.multisamplePath(9999, 113) = "/lib/pads/LAST.WAV";
        b.multisamplePath(20, 0) = "/lib/Caf\xC3\xA9/\xE2\x82\xAC.wav";  // "/lib/Café/€.wav"
    }
    static void TearDownTestSuite() { s_bank.reset(); }
    static const Bank& bank() { return *s_bank; }

    static std::unique_ptr<Bank> s_bank;
};
std::unique_ptr<Bank> SearchTest::s_bank;

TEST_F(SearchTest, NamesAreFoundWhateverTheirLetterCase) {
    const SearchResults found = Search(bank(), "pad", {});
    EXPECT_EQ(found.presets.toStrings(),
              (Lines{"0012 Warm PAD 2", "0041 Layered strings and brass + Pad"}));
    EXPECT_EQ(found.sounds.toStrings(), (Lines{"0006 Warm Pad"}));
    EXPECT_EQ(found.multisamples.toStrings(), (Lines{"0002 Pads"}));
    EXPECT_TRUE(found.paths.empty());  // the path box is off at start

    EXPECT_EQ(Search(bank(), "nop", {}).multisamples.toStrings(), (Lines{"0003 ABCDEFGHIJKLMNOP"}));
}

TEST_F(SearchTest, EachCheckBoxSearchesItsOwnList) {
    struct Case {
        SearchScope scope;
        size_t presets, sounds, multisamples, paths;
    };
    for (const Case& c : {
             Case{{true, false, false, false}, 2, 0, 0, 0},
             Case{{false, true, false, false}, 0, 1, 0, 0},
             Case{{false, false, true, false}, 0, 0, 1, 0},
             Case{{false, false, false, true}, 0, 0, 0, 3},
             Case{{true, true, true, true}, 2, 1, 1, 3},
         }) {
        const SearchResults found = Search(bank(), "PAD", c.scope);
        EXPECT_EQ(found.presets.size(), c.presets);
        EXPECT_EQ(found.sounds.size(), c.sounds);
        EXPECT_EQ(found.multisamples.size(), c.multisamples);
        EXPECT_EQ(found.paths.size(), c.paths);
    }
}

TEST_F(SearchTest, PathSearchListsEverySlotThatHoldsTheText) {
    const SearchResults found = Search(bank(), "pad", {false, false, false, true});
    EXPECT_EQ(found.paths.toStrings(),
              (Lines{"MS0012 - F005 /lib/Pad/Warm C4.wav", "MS0012 - F006 /lib/Pad/Warm D4.wav",
                     "MS9999 - F113 /lib/pads/LAST.WAV"}));
    EXPECT_TRUE(found.presets.empty() && found.sounds.empty() && found.multisamples.empty());

    // The empty-slot marker is no path, though it holds the text.
    EXPECT_TRUE(Search(bank(), "- -", {false, false, false, true}).paths.empty());
    EXPECT_EQ(Search(bank(), "- -", {false, true, false, false}).sounds.size(),
              bank::kSoundCount - 2);
}

TEST_F(SearchTest, EmptyTextFindsNothing) {
    const SearchResults found = Search(bank(), "", {true, true, true, true});
    EXPECT_TRUE(found.presets.empty() && found.sounds.empty() && found.multisamples.empty() &&
                found.paths.empty());
}

TEST_F(SearchTest, AccentedLettersMatchTheirCapitalsInNamesAndPaths) {
    const SearchScope all{true, true, true, true};
    // UTF-8 text against a Latin-1 name and a UTF-8 path.
    const SearchResults cafe = Search(bank(), "CAF\xC3\x89", all);  // "CAFÉ"
    EXPECT_EQ(cafe.multisamples.toStrings(), (Lines{"0004 Caf\xE9 \xD7 2"}));
    EXPECT_EQ(cafe.paths.toStrings(), (Lines{"MS0020 - F000 /lib/Caf\xC3\xA9/\xE2\x82\xAC.wav"}));
    // "÷" is not the small letter of "×", though their codes differ in the same bit.
    EXPECT_TRUE(Search(bank(), "\xC3\xB7", all).multisamples.empty());
    EXPECT_EQ(Search(bank(), "\xC3\x97", all).multisamples.size(), 1u);
    // A character beyond Latin-1 is in no record name, but paths may hold it.
    const SearchResults euro = Search(bank(), "\xE2\x82\xAC", all);
    EXPECT_TRUE(euro.presets.empty() && euro.sounds.empty() && euro.multisamples.empty());
    EXPECT_EQ(euro.paths.size(), 1u);
}

TEST(ContainsIgnoringCase, Cases) {
    struct Case {
        const char* in;
        const char* text;
        bool found;
    };
    for (const Case& c : {
             Case{"Warm PAD 2", "pad", true}, Case{"abc", "ABC", true}, Case{"ab", "abc", false},
             Case{"abc", "", false}, Case{"", "a", false},
             Case{"x@y", "x`y", false},  // '@' and '`' differ only in the case bit
             Case{"[a]", "{A}", false},
             Case{"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true},  // "Été" / "éTÉ"
             Case{"stra\xC3\x9F"
                  "e",
                  "STRASSE", false},               // "ß" stays itself
             Case{"\xC3\xBF", "\xC3\x9F", false},  // "ÿ" is no "ß"
         }) {
        EXPECT_EQ(ContainsIgnoringCase(c.in, c.text), c.found) << c.in << " / " << c.text;
    }
}

// The block-wise scan against a plain reference, over texts that end on every side of the block
// boundaries; each haystack sits in a buffer of its own exact size, so that the sanitizers see a
// read past its end.
TEST(ContainsIgnoringCase, AgreesWithAPlainScanAtEveryLength) {
    const auto fold = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        return s;
    };
    std::mt19937 rng(18);
    const std::string alphabet = "aAbB@`/ .-";
    const auto randomText = [&](size_t n) {
        std::string s(n, ' ');
        for (char& c : s) c = alphabet[rng() % alphabet.size()];
        return s;
    };
    for (size_t n = 0; n <= 70; ++n) {
        for (int round = 0; round < 40; ++round) {
            const std::string hay = randomText(n);
            std::string text = randomText(1 + rng() % 4);
            if (n > 0 && round % 2 == 0) {  // a text that is there, somewhere, in other case
                const size_t at = rng() % n;
                text = hay.substr(at, 1 + rng() % 5);
                for (char& c : text)
                    if (c >= 'a' && c <= 'z')
                        c = char(c - 'a' + 'A');
            }
            const auto exact = std::make_unique<char[]>(n == 0 ? 1 : n);
            std::copy(hay.begin(), hay.end(), exact.get());
            const bool expected = !text.empty() && fold(hay).find(fold(text)) != std::string::npos;
            ASSERT_EQ(ContainsIgnoringCase(std::string_view(exact.get(), n), text), expected)
                << '"' << hay << "\" / \"" << text << '"';
        }
    }
}

TEST(SearchLines, ItemAndSlotOfALine) {
    EXPECT_EQ(SearchLineItem("0012 Warm PAD 2"), 12u);
    EXPECT_EQ(SearchLineItem("9999 x"), 9999u);
    for (const char* notANumber : {"", "12", "12a4 x", "MS0012 - F005 /a.wav", " 123 x"})
        EXPECT_EQ(SearchLineItem(notANumber), kNoSearchItem) << notANumber;

    const std::optional<SearchPathSlot> slot = SearchLinePathSlot("MS0012 - F005 /lib/a.wav");
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->multisample, 12u);
    EXPECT_EQ(slot->slot, 5u);
    for (const char* notAPath :
         {"0012 Warm PAD 2", "MS0012 - F114 /a.wav", "MS12 - F005 /a.wav", "MS0012 - F0"})
        EXPECT_FALSE(SearchLinePathSlot(notAPath)) << notAPath;
}

}  // namespace
}  // namespace kb::assistants
